/*
 * Checks how the push button sizes itself and answers presses and releases, and how the slider
 * turns pointer positions and values into a fraction. The widgets are driven directly through
 * their mouse methods, with a move before a press so that the pointer is over them. The slider
 * figures rest on a handle whose centre travels 86.4 px of a 100 px track, from 6.8 px inside one
 * end to 6.8 px inside the other.
 */
#include "WidgetTestSupport.h"

#include "simui/widgets/VntPushButton.h"
#include "simui/widgets/VntSlider.h"

namespace {

using ButtonSliderTest = WidgetTest;

class CountingButton : public VntPushButton
{
public:
    CountingButton(bool toggle) : VntPushButton(nullptr, 100, 100, 0, 0, "Apply", toggle) {}
    void clicked(float, float, int) override { ++clicks; }
    void released(float, float, int) override { ++releases; }
    int clicks = 0, releases = 0;
};

TEST_F(ButtonSliderTest, ButtonGrowsToItsLabelWithMargins)
{
    VntPushButton button(nullptr, 0, 0, 0, 0, "Apply", false); // 40 x 12 with the test font
    // The label's 40 x 12 gains 10 px each way; a requested size larger than that, such as 80 x 30
    // below, is kept.
    EXPECT_FLOAT_EQ(button.width, 50);
    EXPECT_FLOAT_EQ(button.height, 22);
    VntPushButton big(nullptr, 0, 0, 80, 30, "Apply", false);
    EXPECT_FLOAT_EQ(big.width, 80);
    EXPECT_FLOAT_EQ(big.height, 30);
}

TEST_F(ButtonSliderTest, ReleaseOverToggleFlipsItEvenWithoutPressThere)
{
    CountingButton button(true);
    button.mouseMove(100, 100);
    EXPECT_TRUE(button.lit);
    EXPECT_TRUE(button.mouseRelease(100, 100, 1));
    EXPECT_TRUE(button.on);
    EXPECT_EQ(button.clicks, 0);
    // A press with button 4 counts as a click but leaves the toggle as it was.
    EXPECT_TRUE(button.mousePress(100, 100, 4));
    EXPECT_EQ(button.clicks, 1);
    EXPECT_TRUE(button.on);
    button.mouseMove(200, 100);
    EXPECT_FALSE(button.mousePress(200, 100, 1));
    EXPECT_FALSE(button.mouseRelease(200, 100, 1));
    EXPECT_EQ(button.releases, 1);
}

TEST_F(ButtonSliderTest, VerticalHandleRunsInsideTheTrack)
{
    VntSlider slider(nullptr, 50, 150, 10, 100, 0); // bottom 100, top 200
    EXPECT_FLOAT_EQ(slider.fraction, 0.5f);
    EXPECT_FLOAT_EQ(slider.handlePosition, 150);
    slider.setFraction(0);
    EXPECT_FLOAT_EQ(slider.handlePosition, 106.8f);
    slider.setFraction(1);
    EXPECT_FLOAT_EQ(slider.handlePosition, 193.2f);
    slider.setFraction(-3);
    EXPECT_EQ(slider.fraction, 0.0f);
}

TEST_F(ButtonSliderTest, DragsPastTheEndsPinTheFraction)
{
    struct Case
    {
        float mouseY;
        // 8.64 is a tenth of the 86.4 px travel above its lower end at 106.8. This case comes last
        // because the check after the release expects 0.1 to remain.
        float fraction;
    } cases[] = {{500, 1}, {-500, 0}, {150, 0.5f}, {106.8f + 8.64f, 0.1f}};
    VntSlider slider(nullptr, 50, 150, 10, 100, 0);
    slider.mouseMove(50, 150);
    ASSERT_TRUE(slider.mousePress(50, 150, 1));
    for (const Case& c : cases) {
        EXPECT_TRUE(slider.mouseDrag(50, c.mouseY));
        EXPECT_NEAR(slider.fraction, c.fraction, 1e-5) << c.mouseY;
    }
    EXPECT_TRUE(slider.mouseRelease(0, 0, 1)); // anywhere
    EXPECT_FALSE(slider.mouseDrag(50, 190));
    EXPECT_NEAR(slider.fraction, 0.1f, 1e-5);
}

TEST_F(ButtonSliderTest, HorizontalSliderFollowsX)
{
    VntSlider slider(nullptr, 150, 50, 100, 10, 1);
    slider.mouseMove(150, 50);
    slider.mousePress(150, 50, 1);
    // The track runs from x 100 to 200, so 193.2 is the far end of the travel; the y of 0 lies
    // outside the widget and does not matter.
    slider.mouseDrag(193.2f, 0);
    EXPECT_NEAR(slider.fraction, 1, 1e-5);
}

TEST_F(ButtonSliderTest, FullSizeHandleKeepsTheFraction)
{
    VntSlider slider(nullptr, 50, 150, 10, 100, 0);
    slider.setFraction(0.3f);
    // A handle as long as the track leaves no travel to divide the pointer's movement by.
    slider.setHandleSize(1);
    slider.mouseMove(50, 150);
    slider.mousePress(50, 150, 1);
    slider.mouseDrag(50, 190);
    EXPECT_FLOAT_EQ(slider.fraction, 0.3f);
}

TEST_F(ButtonSliderTest, SetValueMapsTheRangeAndAnEmptyRangeKeepsTheFraction)
{
    VntSlider slider(nullptr, 50, 150, 10, 100, 0);
    slider.minimum = 10;
    slider.maximum = 20;
    struct Case
    {
        float value, fraction;
    } cases[] = {{15, 0.5f}, {12, 0.2f}, {30, 1}, {0, 0}};
    for (const Case& c : cases) {
        slider.setValue(c.value);
        EXPECT_NEAR(slider.fraction, c.fraction, 1e-6) << c.value;
    }
    slider.setFraction(0.4f);
    // Minimum and maximum are now both 10, so no fraction can be worked out from a value.
    slider.maximum = 10;
    slider.setValue(50);
    EXPECT_FLOAT_EQ(slider.fraction, 0.4f);
}

} // namespace
