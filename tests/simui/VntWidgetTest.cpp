/*
 * Checks the rules that all widgets inherit: positions relative to the parent, hover, event and
 * draw order, opacity, visibility and the shared fonts. Position, opacity and visibility are
 * worked out through the chain of parents, so a change to one widget shows in its descendants.
 * Events and drawing travel the other way, from the parent to its children in the order they were
 * added. Fonts and scale are static and outlast a single widget, which is why a test that changes
 * them has to put them back.
 */
#include "WidgetTestSupport.h"

#include "base/BtkApplicationPaths.h"
#include "simui/widgets/VntWindow.h"

namespace {

// Records the order in which it is drawn and whether it took a press.
class ProbeWidget : public VntWidget
{
public:
    ProbeWidget(VntWidget* parent, float x, float y, float w, float h, std::vector<std::string>& log, std::string tag)
        : VntWidget(parent, x, y, w, h), log_(log), tag_(std::move(tag))
    {
    }
    // The hover flag decides, not the coordinates passed here, so the test sends a mouseMove() to
    // the same place first.
    bool mousePress(float x, float y, int buttons) override
    {
        VntWidget::mousePress(x, y, buttons);
        if (!hover)
            return false;
        log_.push_back("press " + tag_);
        return true;
    }
    bool draw() override
    {
        log_.push_back("draw " + tag_);
        return true;
    }

private:
    // A reference to the log that the probes share, which must outlive them. The test declares it
    // before the root for that reason.
    std::vector<std::string>& log_;
    std::string tag_;
};

using WidgetBaseTest = WidgetTest;

// A position is the widget's centre, measured from the parent's lower left corner. The parent's
// corner is (240, 160), so (60, 40) lands on (300, 200); the child's corner is (295, 195), so (0,
// 10) gives (295, 205).
TEST_F(WidgetBaseTest, ChildAtHalfParentSizeSharesParentsCentre)
{
    BtkRefPtr<VntWidget> parent = new VntWidget(nullptr, 300, 200, 120, 80);
    auto* child = new VntWidget(parent.get(), 60, 40, 10, 10);
    EXPECT_FLOAT_EQ(child->x(), 300);
    EXPECT_FLOAT_EQ(child->y(), 200);
    auto* grandChild = new VntWidget(child, 0, 10, 4, 4);
    EXPECT_FLOAT_EQ(grandChild->x(), 295);
    EXPECT_FLOAT_EQ(grandChild->y(), 205);
}

// The box spans x 90 to 110 and y 95 to 105. A point exactly on an edge is outside, so widgets
// that touch do not both claim it.
TEST_F(WidgetBaseTest, HoverTestIsStrictOnEveryEdge)
{
    VntWidget w(nullptr, 100, 100, 20, 10);
    struct Case
    {
        float x, y;
        bool inside;
    } cases[] = {{100, 100, true}, {90, 100, false}, {110, 100, false}, {100, 95, false},
                 {100, 105, false}, {90.01f, 95.01f, true}, {109.99f, 104.99f, true}};
    for (const Case& c : cases) {
        w.mouseMove(c.x, c.y);
        EXPECT_EQ(w.isUnderMouse(), c.inside) << c.x << ", " << c.y;
    }
}

// The point (52, 52) lies in both probes. The press stops at the first child that takes it, while
// drawing runs through both in the same order, which puts the later one on top.
TEST_F(WidgetBaseTest, FirstOverlappingChildTakesThePressSecondDrawsOnTop)
{
    std::vector<std::string> log;
    BtkRefPtr<VntWidget> root = new VntWidget(nullptr, 50, 50, 100, 100);
    new ProbeWidget(root.get(), 50, 50, 40, 40, log, "first");
    new ProbeWidget(root.get(), 55, 55, 40, 40, log, "second");
    root->mouseMove(52, 52);
    EXPECT_TRUE(root->mousePress(52, 52, 1));
    // The root has nothing of its own to draw, and its result does not report the children's.
    EXPECT_FALSE(root->draw());
    EXPECT_EQ(log, (std::vector<std::string>{"press first", "draw first", "draw second"}));
}

TEST_F(WidgetBaseTest, TotalOpacityMultipliesDownTheTree)
{
    VntWindow window(100, 100, 50, 50, nullptr, 0);
    window.opacity = 0.4f;
    auto* child = new VntWidget(&window, 25, 25, 10, 10);
    child->opacity = 0.5f;
    EXPECT_FLOAT_EQ(child->totalOpacity(), 0.2f);
}

TEST_F(WidgetBaseTest, IsShownNeedsEveryAncestorShown)
{
    BtkRefPtr<VntWidget> root = new VntWidget(nullptr, 0, 0, 10, 10);
    auto* child = new VntWidget(root.get(), 0, 0, 5, 5);
    child->shown = true;
    EXPECT_FALSE(child->isShown());
    root->shown = true;
    EXPECT_TRUE(child->isShown());
}

TEST_F(WidgetBaseTest, ChildOutlivingItsParentLosesTheParentPointer)
{
    BtkRefPtr<VntWidget> child;
    {
        BtkRefPtr<VntWidget> parent = new VntWidget(nullptr, 100, 100, 20, 20);
        // The second reference keeps the child alive when the parent goes at the end of this
        // block. With the parent in place x() would be 90 + 10 = 100.
        child = new VntWidget(parent.get(), 10, 10, 5, 5);
    }
    EXPECT_EQ(child->parent, nullptr);
    EXPECT_FLOAT_EQ(child->x(), 10); // a root now: its own position
}

TEST_F(WidgetBaseTest, ColoursTakeTheTotalOpacityIntoAlpha)
{
    VntWindow window(0, 0, 10, 10, nullptr, 0);
    window.opacity = 0.5f;
    recorder.clear();
    window.applyBackgroundColor();
    ASSERT_EQ(recorder.count("glColor4fv"), 1) << recorder.listing();
    // The recorder stores colour values in thousandths, so 1000 stands for 1.0.
    const GngGLCall& call = recorder.calls().back();
    EXPECT_EQ(call.args[0], 0);
    EXPECT_EQ(call.args[2], 1000);
    EXPECT_EQ(call.args[3], 300); // 0.6 x 0.5
}

TEST_F(WidgetBaseTest, InitStyleAsksForScaledFontsAndCleanupIsSafeTwice)
{
    // With no font files to find, the font objects still exist and carry the scaled size, 12 x 1.5
    // = 18.
    Btk::dataDir = "/nonexistent-data";
    EXPECT_FALSE(VntWidget::initStyle(12, 1.5) && VntWidget::font()->loaded());
    ASSERT_NE(VntWidget::font(), nullptr);
    EXPECT_EQ(VntWidget::font()->size(), 18);
    EXPECT_EQ(VntWidget::mapFont()->size(), 18);
    EXPECT_EQ(VntWidget::smallFont()->size(), 15);
    EXPECT_DOUBLE_EQ(VntWidget::scale(), 1.5);
    EXPECT_FLOAT_EQ(VntWidget::defaultHighlight()[0], 0.5f);
    VntWidget::cleanupFonts();
    VntWidget::cleanupFonts();
    EXPECT_EQ(VntWidget::font(), nullptr);
    EXPECT_EQ(VntWidget::smallFont(), nullptr);
    // The scale is static, so it goes back to 1 for the tests that follow.
    VntWidget::setScale(1.0);
}

TEST_F(WidgetBaseTest, DrawTextWithoutFontDrawsNothing)
{
    VntWidget w(nullptr, 0, 0, 10, 10);
    w.drawText(1, 2, "abc");
    EXPECT_EQ(font->drawn.size(), 1u);
    // The fixture's font remains readable after the cleanup, and its count of drawn texts shows
    // that the second call did not reach it.
    VntWidget::cleanupFonts();
    w.drawText(1, 2, "abc");
    EXPECT_EQ(font->drawn.size(), 1u);
}

} // namespace
