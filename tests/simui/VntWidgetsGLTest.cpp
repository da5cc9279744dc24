// The toolkit drawn on a real context with the build's fonts; the pictures land in the build
// tree as ui_widgets.png and ui_menubar.png.
#include "support/GlTestContext.h"

#include "base/BtkApplicationPaths.h"
#include "engine/GngStateManager.h"
#include "simui/widgets/VntLineEdit.h"
#include "simui/widgets/VntMenuBar.h"
#include "simui/widgets/VntMenuBarItem.h"
#include "simui/widgets/VntTextWidget.h"
#include "simui/widgets/VntWindow.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Reports the same 640 x 400 as the GL context, so the bar is laid out along the top edge of the
// picture that the test reads. Menu keys are dropped.
class FixedScreen : public VntMenuBarScreen
{
public:
    int screenWidth() const override { return 640; }
    int screenHeight() const override { return 400; }
    void menuKeyPress(int) override {}
};

// Gives each test a cleared 640 x 400 frame in which one widget unit is one pixel. SetUp() makes
// the state manager current before the fonts load, and a failed assertion there skips the test
// body, while TearDown() still runs.
class WidgetsGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.valid());
        manager.makeCurrent();
        Btk::dataDir = std::string(VT_BINARY_DIR) + "/data";
        ASSERT_TRUE(VntWidget::initStyle(12, 1.0)) << "fonts missing in " << Btk::dataDir;
        glViewport(0, 0, gl.width(), gl.height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The origin is the lower left corner with y upwards, as the widgets count, so their
        // coordinates can be used directly as pixel positions.
        glOrtho(0, gl.width(), 0, gl.height(), -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        manager.enable(GL_BLEND); // as the screens' 2D overlay has it
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    void TearDown() override
    {
        // The fonts, the current manager and the font cache are static and would outlast the
        // fixture. They are released here, while the context still exists, and the pointer to the
        // manager is cleared before that member is destroyed.
        VntWidget::cleanupFonts();
        GngStateManager::makeCurrent(nullptr);
        GngFont::clearCache();
    }
    void save(const char* name) { gl.saveFrame(std::string(VT_BINARY_DIR) + "/" + name); }
    // Skips the fade: show() would start it at opacity 0, and the first frame would be
    // transparent.
    static void showNow(VntWindow& window)
    {
        window.shown = true;
        window.opacity = 1;
    }
    // Pure black is the clear colour, so this tells whether the pixel was left untouched.
    bool black(int x, int y) const
    {
        auto p = gl.pixel(x, y);
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    }
    bool textPixel(int x, int y) const
    {
        auto p = gl.pixel(x, y);
        return p[0] > 150 && p[1] > 150; // white text over the blue panels
    }
    // Both corners are included. Counting over an area keeps the checks independent of the exact
    // shape of the glyphs.
    int textPixels(int x0, int y0, int x1, int y1) const
    {
        int count = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                count += textPixel(x, y);
        return count;
    }

    // Declared before the manager, so the context is created first and destroyed last.
    GlTestContext gl{640, 400};
    GngStateManager manager;
};

TEST_F(WidgetsGLTest, WindowDrawsInsideItsFrameAndTextInsideItsClipBox)
{
    // Body 400 x 240 about (320, 200): x 120..520, y 80..320; frame 10 px beyond.
    BtkRefPtr<VntWindow> window = new VntWindow(320, 200, 400, 240, "Flight notes", VntWindow::Title | VntWindow::CloseButton);
    // Children are placed from the body's corner at (120, 80), so this one covers x 130 to 510 and
    // y 125 to 275; the clip box lies 5 px inside it.
    auto* text = new VntTextWidget(window.get(), 200, 120, 380, 150, VntTextWidget::ScrollBar);
    // Thirty rows far exceed the 150 px height. The double tab leaves one column empty, so the
    // last piece starts in the fourth.
    for (int i = 1; i <= 30; ++i)
        text->addText(("T" + std::to_string(i) + "\t+2." + std::to_string(i % 10) + "\t\tbase " + std::to_string(1500 + 10 * i) + " m").c_str(), 0);
    text->scrollBar->setFraction(0.5f);
    // Centred at (320, 102) and 30 px high, it covers y 87 to 117, the band in which its text is
    // counted below.
    auto* edit = new VntLineEdit(window.get(), 200, 22, 380, 30);
    edit->setText("Final glide from Ridge East");
    edit->cursor = 6;
    showNow(*window);
    EXPECT_TRUE(window->draw());
    save("ui_widgets.png");

    // The first four points lie 2 px beyond the middle of each side of the frame. The last two are
    // inside its bounding rectangle but in the corners, which the frame must leave free.
    struct Outside
    {
        int x, y;
    } outside[] = {{108, 200}, {532, 200}, {320, 68}, {320, 332}, {111, 71}, {528, 328}};
    for (const Outside& p : outside)
        EXPECT_TRUE(black(p.x, p.y)) << p.x << ", " << p.y;
    // These two lie in the 10 px between the body and the outer edge of the frame.
    EXPECT_FALSE(black(112, 200));
    EXPECT_FALSE(black(320, 328));
    // Clip box of the text: x 135..481, y 130..270. Scrolled half way, lines lie above and
    // below it; none may show between it and the title or the line edit.
    EXPECT_GT(textPixels(135, 130, 481, 270), 200);
    // The bands between the clip box and its neighbours, above it up to the title and below it
    // down to the line edit. Text that escaped the clipping would show there first.
    EXPECT_EQ(textPixels(135, 271, 481, 292), 0);
    EXPECT_EQ(textPixels(135, 118, 481, 129), 0);
    EXPECT_GT(textPixels(125, 295, 300, 318), 20) << "title";
    EXPECT_GT(textPixels(130, 87, 400, 117), 20) << "line edit";
}

TEST_F(WidgetsGLTest, MenuBarWithAnOpenPopup)
{
    FixedScreen screen;
    BtkRefPtr<VntMenuBar> bar = new VntMenuBar(&screen);
    auto* application = new VntPopupMenu(0, 0, 3, 1, nullptr, 0);
    auto* camera = new VntPopupMenu(0, 0, 7, 1, nullptr, 0);
    application->textWidth = camera->textWidth = 100; // as the flight screen's menus have it
    for (const char* name : {"Screenshot", "Pause", "Exit"})
        application->addItem(new VntMenuBarItem(name, &screen, 'x'));
    for (const char* name : {"Cockpit", "External", "Fixed", "Flyby", "Chase", "Overview", "Screensaver"})
        camera->addItem(new VntMenuBarItem(name, &screen, 'x'));
    bar->addMenu("Application", application);
    bar->addMenu("Camera", camera);
    // The buttons have no place until the bar has been drawn once, so the mouse events must come
    // after this call.
    bar->draw(); // places the buttons
    bar->mouseMove(190, 385);
    bar->mousePress(190, 385, 1);
    // Full opacity with a fade rate of 0 holds the popup still, whatever time passes before the
    // next draw.
    camera->opacity = 1;
    camera->fadeRate = 0;
    bar->mouseMove(190, 330);
    bar->opacity = 1; // faded in
    // Removes what the first draw left, so the checks see the second one alone.
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(bar->draw());
    save("ui_menubar.png");
    EXPECT_FALSE(black(600, 390)) << "bar across the top";
    // Lies below the bar and right of the open popup, so neither may reach it.
    EXPECT_TRUE(black(600, 360));
    EXPECT_GT(textPixels(140, 230, 240, 355), 50) << "popup items";
    EXPECT_TRUE(black(70, 300)) << "first popup stays closed";
}

} // namespace
