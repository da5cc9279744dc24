/*
 * Checks how windows fade, close, take keys and follow the mouse, and how the text window and the
 * tooltip build on that. show() and hide() merely set a fade rate when there is something to fade;
 * draw() then moves the opacity by rate times elapsed time and clears shown when a fade-out ends.
 * Time is a fake clock, so a fade advances by exactly the step a test gives. A drag runs from
 * mousePress() through mouseDrag() to mouseRelease(), and the hover set by mouseMove() comes
 * before it.
 */
#include "WidgetTestSupport.h"

#include "simui/widgets/VntTextWindow.h"
#include "simui/widgets/VntToolTip.h"
#include "simui/widgets/VntWindow.h"

namespace {

using WindowTest = WidgetTest;

// Draws once after the given time, so the fade takes that step.
void drawAfter(VntWindow& window, double seconds)
{
    // The clock has to move before the draw, because draw() is where the elapsed time is applied
    // to the opacity.
    FakeClock::advance(seconds);
    window.draw();
}

// The rate spreads the missing opacity over half a second: (1 - 0.6) / 0.5 = 0.8 per second. After
// 0.2 s that gives 0.6 + 0.16 = 0.76, and the other 0.3 s add the last 0.24.
TEST_F(WindowTest, ShowFadesInOverHalfASecondFromAnyOpacity)
{
    VntWindow window(100, 100, 50, 50, nullptr, 0);
    window.opacity = 0.6f;
    window.show();
    EXPECT_FLOAT_EQ(window.fadeRate, 0.8f);
    drawAfter(window, 0.2);
    EXPECT_NEAR(window.opacity, 0.76f, 1e-5);
    drawAfter(window, 0.3);
    EXPECT_FLOAT_EQ(window.opacity, 1.0f);
    EXPECT_EQ(window.fadeRate, 0.0f);
    EXPECT_TRUE(window.isShown());
}

TEST_F(WindowTest, HideFadesOutAndClearsShownAtTheEnd)
{
    VntWindow window(100, 100, 50, 50, nullptr, 0);
    window.show();
    drawAfter(window, 1.0);
    window.hide();
    // From full opacity the rate is -2 per second, so 0.25 s leave 0.5. The window counts as shown
    // until the fade has ended.
    drawAfter(window, 0.25);
    EXPECT_NEAR(window.opacity, 0.5f, 1e-5);
    EXPECT_TRUE(window.shown);
    // This step would reach -0.1; the opacity stops at 0 and the window is no longer shown.
    drawAfter(window, 0.3);
    EXPECT_EQ(window.opacity, 0.0f);
    EXPECT_FALSE(window.shown);
    EXPECT_FALSE(window.draw());
}

// Shown and hidden again before its first frame: nothing fades, and the window must not
// stay shown at opacity 0, invisible and taking every Esc.
TEST_F(WindowTest, HideAtZeroOpacityHidesAtOnce)
{
    VntWindow window(100, 100, 50, 50, nullptr, 0);
    window.show();
    window.hide();
    EXPECT_EQ(window.fadeRate, 0.0f);
    EXPECT_FALSE(window.shown);
    drawAfter(window, 0.1);
    EXPECT_FALSE(window.shown);
    EXPECT_FALSE(window.keyPress(0, 0, 27, ""));
}

TEST_F(WindowTest, WindowNeverShownDrawsNothing)
{
    VntWindow window(100, 100, 50, 50, "Title", VntWindow::Title);
    recorder.clear();
    EXPECT_FALSE(window.draw());
    EXPECT_EQ(recorder.count("glBegin"), 0);
}

TEST_F(WindowTest, EscAndToggleKeyCloseAShownWindow)
{
    struct Case
    {
        int code;
        bool consumed;
    } cases[] = {{27, true}, {1005, true}, {'a', false}};
    for (const Case& c : cases) {
        VntWindow window(100, 100, 50, 50, nullptr, 0);
        window.toggleKey = 1005;
        EXPECT_FALSE(window.keyPress(0, 0, c.code, "")) << "hidden window takes no key";
        window.show();
        // The fade-in must be over, with the rate back at 0, so that a negative rate afterwards
        // can only come from the key.
        drawAfter(window, 1);
        EXPECT_EQ(window.keyPress(0, 0, c.code, ""), c.consumed) << c.code;
        EXPECT_EQ(window.fadeRate < 0, c.consumed) << c.code;
    }
}

TEST_F(WindowTest, BodyPressIsNotConsumedItsReleaseIsAndDragMovesTheWindow)
{
    VntWindow window(100, 100, 60, 40, nullptr, 0);
    window.show();
    window.mouseMove(100, 100);
    // The press starts a drag yet is reported as not consumed. The release that ends the drag is
    // consumed.
    EXPECT_FALSE(window.mousePress(100, 100, 1));
    EXPECT_EQ(window.dragging, 1);
    // The drag goes 30 right and 10 down and is kept as an offset to the position.
    EXPECT_TRUE(window.mouseDrag(130, 90));
    EXPECT_FLOAT_EQ(window.x(), 130);
    EXPECT_FLOAT_EQ(window.y(), 90);
    EXPECT_TRUE(window.mouseRelease(130, 90, 1));
    // The release adds the offset to posX and resets it, so x() stays at 130 instead of jumping.
    EXPECT_FLOAT_EQ(window.posX, 130);
    EXPECT_FLOAT_EQ(window.dragOffsetX, 0);
    EXPECT_TRUE(window.moved);

    VntWindow still(100, 100, 60, 40, nullptr, 0);
    still.show();
    still.mouseMove(100, 100);
    EXPECT_FALSE(still.mousePress(100, 100, 1));
    EXPECT_TRUE(still.mouseRelease(100, 100, 1)); // the drag ends here, even unmoved
    // No drag is left to end, so a second release is passed on.
    EXPECT_FALSE(still.mouseRelease(100, 100, 1));
}

// Button 2 starts no drag, and with movable off a press with button 1 does not let the window
// follow the mouse.
TEST_F(WindowTest, RightPressStartsNoDragAndFixedWindowStaysPut)
{
    VntWindow window(100, 100, 60, 40, nullptr, 0);
    window.show();
    window.mouseMove(100, 100);
    window.mousePress(100, 100, 2);
    EXPECT_EQ(window.dragging, 0);
    window.movable = false;
    window.mousePress(100, 100, 1);
    EXPECT_FALSE(window.mouseDrag(120, 100));
    EXPECT_FLOAT_EQ(window.x(), 100);
}

// The body's corner is (130, 120), so the button spans x 114 to 130 and y 104 to 120. Its edge
// does not count, hence 114 is outside and 114.5 inside.
TEST_F(WindowTest, CloseButtonReleaseHidesOnlyWithoutDrag)
{
    VntWindow window(100, 100, 60, 40, nullptr, VntWindow::CloseButton);
    window.show();
    drawAfter(window, 1);
    // The button is the 16 px square in the body's top-right corner, centred at (122, 112).
    EXPECT_TRUE(window.isOnCloseButton(122, 112));
    EXPECT_TRUE(window.isOnCloseButton(114.5f, 104.5f));
    EXPECT_FALSE(window.isOnCloseButton(114, 112));
    window.mouseMove(122, 112);
    EXPECT_TRUE(window.closeHover);
    // A press on the button is consumed and starts no drag; the release there then closes the
    // window.
    EXPECT_TRUE(window.mousePress(122, 112, 1));
    EXPECT_EQ(window.dragging, 0);
    EXPECT_TRUE(window.mouseRelease(122, 112, 1));
    EXPECT_LT(window.fadeRate, 0);

    VntWindow dragged(100, 100, 60, 40, nullptr, VntWindow::CloseButton);
    dragged.show();
    drawAfter(dragged, 1);
    dragged.mouseMove(100, 100);
    // Pressed on the body and released over the button: the release ends the drag and must not
    // close the window.
    dragged.mousePress(100, 100, 1);
    EXPECT_TRUE(dragged.mouseRelease(122, 112, 1));
    EXPECT_EQ(dragged.fadeRate, 0.0f);
}

// The 450 px line needs a 5 px margin on both sides, so the width grows from 400 to 460 while the
// height stays. Lines start 10 px below the top and go down by 15.
TEST_F(WindowTest, TextWindowWidensToItsLineAndStacksLinesDown)
{
    BtkRefPtr<FixedFont> wide = new FixedFont(9);
    VntTextWindow window(300, 200, 400, 100, nullptr, 0);
    window.addText(std::string(50, 'm').c_str(), wide.get(), GngVec4f(1, 1, 1, 1), 0); // 450 px
    EXPECT_FLOAT_EQ(window.width, 460);
    EXPECT_FLOAT_EQ(window.height, 100);
    window.addText("ab", 2);
    ASSERT_EQ(window.lines.size(), 2u);
    EXPECT_FLOAT_EQ(window.lines[0]->y, 90);
    EXPECT_FLOAT_EQ(window.lines[1]->y, 75);
    // Flag 2 sets the line against the right edge: the widened 460 less 16 px of text and the 5 px
    // margin.
    EXPECT_FLOAT_EQ(window.lines[1]->x, 460 - 16 - 5);
}

// The tip stands up and right of the point, clear by its radius plus 5 px: half the width, 20,
// brings the centre to x = 135, half the height, 10, to y = 125.
TEST_F(WindowTest, ToolTipHidesBeyondItsRadiusOnEitherAxisAndShowsAgain)
{
    BtkRefPtr<VntToolTip> tip = new VntToolTip(40, 20, nullptr, 0);
    tip->showAt(100, 100, 10);
    EXPECT_FLOAT_EQ(tip->x(), 100 + 5 + 20 + 10);
    EXPECT_FLOAT_EQ(tip->y(), 100 + 5 + 10 + 10);
    tip->fadeTo(1, 0.3);
    drawAfter(*tip, 0.5);
    // Each axis is tested by itself and 10 px still counts as near, so (110, 110) keeps the tip
    // though it is 14 px away. Coming back to (90, 90) turns a running fade-out round.
    struct Case
    {
        float x, y;
        bool fadingOut;
    } cases[] = {{110, 110, false}, {111, 100, true}, {100, 89, true}, {90, 90, false}};
    for (const Case& c : cases) {
        // The tip reports the move as not taken, so widgets below it still receive it.
        EXPECT_FALSE(tip->mouseMove(c.x, c.y));
        EXPECT_EQ(tip->fadeRate < 0, c.fadingOut) << c.x << ", " << c.y;
        EXPECT_TRUE(tip->shown);
    }
    tip->mouseMove(120, 100);
    drawAfter(*tip, 1);
    EXPECT_FALSE(tip->isShown());
    // Even after it has faded out completely, the tip remembers its point and shows again when the
    // mouse returns.
    tip->mouseMove(105, 95);
    EXPECT_TRUE(tip->isShown());
    EXPECT_GT(tip->fadeRate, 0);
}

} // namespace
