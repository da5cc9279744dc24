/*
 * Drives the popup menu and the menu bar with fake time, a recording font and a recorder of GL
 * calls, then checks their fields and what was drawn. Most menus come from makeMenu, which shows
 * and draws them before a test touches them, since sizes and fades are read after a draw. Choosing
 * an item is seen through a counter in the fixture or through the key codes a fake screen
 * collects. The menu bar tests build on the same fixture and send pointer events through the bar,
 * never straight to its popups.
 */
#include "WidgetTestSupport.h"

#include "simui/widgets/VntMenuBar.h"
#include "simui/widgets/VntMenuBarItem.h"
#include "simui/widgets/VntPopupMenu.h"

namespace {

// Stands in for the flight screen. Set paused to make holdsMenuBar true, and read keys for the
// codes that menu items have sent, in order.
class FakeScreen : public VntMenuBarScreen
{
public:
    int screenWidth() const override { return 800; }
    int screenHeight() const override { return 600; }
    bool holdsMenuBar() const override { return paused; }
    void menuKeyPress(int code) override { keys.push_back(code); }
    bool paused = false;
    std::vector<int> keys;
};

class CountingItem : public VntMenuItem
{
public:
    CountingItem(const std::string& text, int& counter) : VntMenuItem(text), count(counter) {}
    void selected() override { ++count; }
    // A reference to the fixture's counter, so the count can still be read whatever becomes of the
    // item.
    int& count;
};

class MenuTest : public WidgetTest
{
protected:
    // A 3 x 1 menu at (100, 100) without title: cells 60 x 15, grid top at the body's top.
    BtkRefPtr<VntPopupMenu> makeMenu(int itemCount)
    {
        BtkRefPtr<VntPopupMenu> menu = new VntPopupMenu(100, 100, 3, 1, nullptr, 0);
        for (int i = 0; i < itemCount; ++i)
            menu->addItem(new CountingItem("item " + std::to_string(i), chosen));
        menu->show();
        // Fake time stands still unless advanced. The second between show and draw lets the
        // fade-in make progress before the test starts.
        FakeClock::advance(1);
        menu->draw();
        return menu;
    }
    // Draws each page in turn and returns its page label. It relies on the label being the last
    // text drawn, and on more than one page of items. It leaves menu.page on the last page.
    std::vector<std::string> labelsOverPages(VntPopupMenu& menu)
    {
        std::vector<std::string> labels;
        // Rounds up: 7 items give 6 / 3 + 1 = 3 pages, 6 give 5 / 3 + 1 = 2. The cast to int keeps
        // an empty menu from wrapping around in the unsigned size.
        int pages = (int(menu.items.size()) - 1) / 3 + 1;
        for (int p = 0; p < pages; ++p) {
            menu.page = p;
            font->drawn.clear();
            recorder.clear();
            menu.draw();
            labels.push_back(font->drawn.back().text);
            // Each arrow is one batch of triangles. The counts are appended, so a test that calls
            // this twice must clear arrowsPerPage in between.
            arrowsPerPage.push_back(recorder.count("glBegin", GL_TRIANGLES));
        }
        return labels;
    }
    int chosen = 0;
    std::vector<int> arrowsPerPage;
};

TEST_F(MenuTest, SizeFollowsTheItemsAndGainsABandForPageControls)
{
    BtkRefPtr<VntPopupMenu> three = makeMenu(3);
    EXPECT_FLOAT_EQ(three->width, 60);
    EXPECT_FLOAT_EQ(three->height, 45);
    BtkRefPtr<VntPopupMenu> seven = makeMenu(7);
    // Seven items still show three rows of 15; the 20 is the band for label and arrows.
    EXPECT_FLOAT_EQ(seven->height, 45 + 20);
}

TEST_F(MenuTest, PageLabelsAndArrows)
{
    BtkRefPtr<VntPopupMenu> seven = makeMenu(7);
    EXPECT_EQ(labelsOverPages(*seven), (std::vector<std::string>{"1/3", "2/3", "3/3"}));
    EXPECT_EQ(arrowsPerPage, (std::vector<int>{1, 2, 1}));
    arrowsPerPage.clear();
    BtkRefPtr<VntPopupMenu> six = makeMenu(6);
    EXPECT_EQ(labelsOverPages(*six), (std::vector<std::string>{"1/2", "2/2"}));
    EXPECT_EQ(arrowsPerPage, (std::vector<int>{1, 1})); // page 2 has only the previous arrow
}

// With no selection (-1) both plain keys tried start at item 0. Turning a page selects the first
// item of the new page, so 0 goes to 3, and stepping on from 5 turns to page 2 by itself. The last
// item, 6, stays put. The two large codes jump to the last and the first page.
TEST_F(MenuTest, KeysMoveTheSelection)
{
    struct Case
    {
        int start;
        int code;
        int selected;
        int page;
    } cases[] = {
        {-1, 1103, 0, 0}, {-1, 1101, 0, 0}, {0, 1102, 3, 1}, {3, 1100, 0, 0}, {5, 1103, 6, 2},
        {6, 1103, 6, 2}, {1, 1001102, 6, 2}, {6, 1001100, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh menu for each case, because page and selection carry over from one key to the
        // next.
        BtkRefPtr<VntPopupMenu> menu = makeMenu(7);
        menu->selectedIndex = c.start;
        EXPECT_TRUE(menu->keyPress(0, 0, c.code, ""));
        EXPECT_EQ(menu->selectedIndex, c.selected) << c.start << " " << c.code;
        EXPECT_EQ(menu->page, c.page) << c.start << " " << c.code;
    }
}

TEST_F(MenuTest, EnterChoosesAValidSelectionOnly)
{
    BtkRefPtr<VntPopupMenu> menu = makeMenu(7);
    EXPECT_FALSE(menu->keyPress(0, 0, 13, ""));
    // Seven items have the indices 0 to 6, so 7 is the first one past the end.
    menu->selectedIndex = 7; // hovered an empty cell of the last page
    EXPECT_FALSE(menu->keyPress(0, 0, 13, ""));
    menu->selectedIndex = 2;
    EXPECT_TRUE(menu->keyPress(0, 0, 13, ""));
    EXPECT_EQ(chosen, 1);
    EXPECT_LT(menu->fadeRate, 0);
    EXPECT_FALSE(menu->keyPress(0, 0, 1103, "")) << "a closing menu takes no keys";
}

// The row is the distance below the grid top divided by 15: y 117.6 gives 14.9 / 15, row 0, and
// 117.5 gives exactly 1, row 1. The outer edges belong to the grid, so y 87.5, which divides to 3,
// still counts as row 2. The page adds 3 for each turn. Page 2 at y 100 gives 2 * 3 + 2 = 8, which
// is past the last item, so callers must check the result against the item count.
TEST_F(MenuTest, ItemAtTable)
{
    BtkRefPtr<VntPopupMenu> menu = makeMenu(7); // body x 70..130, grid y 132.5 down to 87.5
    struct Case
    {
        int page;
        float x, y;
        int item;
    } cases[] = {
        {0, 71, 132, 0},    {0, 70, 132.5f, 0},  {0, 71, 117.6f, 0}, {0, 71, 117.5f, 1},
        {0, 129, 88, 2},    {0, 130, 87.5f, 2},  {0, 69.9f, 100, -1}, {0, 130.1f, 100, -1},
        {0, 100, 132.6f, -1}, {0, 100, 87.4f, -1}, {1, 71, 132, 3},    {2, 100, 100, 8},
    };
    for (const Case& c : cases) {
        menu->page = c.page;
        EXPECT_EQ(menu->itemAt(c.x, c.y), c.item) << c.page << " " << c.x << ", " << c.y;
    }
}

TEST_F(MenuTest, ReleaseChoosesAndArrowsTurnPages)
{
    BtkRefPtr<VntPopupMenu> menu = makeMenu(7);
    // Next arrow centred at (130 - 10, 67.5 + 10).
    EXPECT_TRUE(menu->isOnNextArrow(120, 77.5f));
    EXPECT_FALSE(menu->isOnPrevArrow(120, 77.5f));
    EXPECT_TRUE(menu->mouseRelease(120, 77.5f, 1));
    EXPECT_EQ(menu->page, 1);
    // The previous arrow mirrors the next one, 10 px in from the left edge at 70.
    EXPECT_TRUE(menu->mouseRelease(80, 77.5f, 1));
    EXPECT_EQ(menu->page, 0);
    EXPECT_TRUE(menu->mouseRelease(100, 110, 1)); // a release over an item chooses it
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(menu->selectedIndex, 1);
}

TEST_F(MenuTest, PressOnItemDragsTheMenuAndTheReleaseChoosesAndEndsTheDrag)
{
    BtkRefPtr<VntPopupMenu> menu = makeMenu(3); // body y 77.5..122.5, item 0 from 107.5 up
    menu->mouseMove(100, 115);
    EXPECT_TRUE(menu->mousePress(100, 115, 1));
    EXPECT_EQ(menu->pressedIndex, 0);
    EXPECT_EQ(menu->dragging, 1);
    // The pointer rises by 15 px and so does the centre, from 100 to 115. The body top is then
    // 137.5, which puts y 130 in the middle of item 0 again.
    menu->mouseDrag(100, 130);
    EXPECT_FLOAT_EQ(menu->y(), 115);
    EXPECT_TRUE(menu->mouseRelease(100, 130, 1)); // item 0 at its new place
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(menu->dragging, 0);
    // Once the drag has ended the offset must be part of posY, or the menu would jump back.
    EXPECT_FLOAT_EQ(menu->posY, 115);
}

TEST_F(MenuTest, MenuBarItemSendsItsKeyToTheScreen)
{
    FakeScreen screen;
    VntMenuBarItem item("Pause", &screen, 'p');
    item.selected();
    EXPECT_EQ(screen.keys, std::vector<int>{'p'});
}

class MenuBarTest : public MenuTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, as it prepares the font and the recorder that widgets draw
        // with.
        MenuTest::SetUp();
        bar = new VntMenuBar(&screen);
        first = new VntPopupMenu(0, 0, 3, 1, nullptr, 0);
        second = new VntPopupMenu(0, 0, 3, 1, nullptr, 0);
        first->addItem(new VntMenuBarItem("Pause", &screen, 'p'));
        second->addItem(new VntMenuBarItem("Cockpit", &screen, 1001));
        bar->addMenu("Application", first.get());
        bar->addMenu("Camera", second.get());
        // A pointer near the top edge of the 600 px screen keeps the bar visible, and the draw
        // that follows lets it react before the test begins.
        bar->mouseMove(400, 590);
        drawAfter(0.1);
    }
    void drawAfter(double seconds)
    {
        FakeClock::advance(seconds);
        bar->draw();
    }
    // Moves first, so that the bar knows what lies under the pointer when the press arrives. 585
    // is the middle of the buttons.
    void click(float x)
    {
        bar->mouseMove(x, 585);
        bar->mousePress(x, 585, 1);
        bar->mouseRelease(x, 585, 1);
    }
    // Declared before bar and the popups and so destroyed after them, because they are built with
    // its address.
    FakeScreen screen;
    BtkRefPtr<VntMenuBar> bar;
    BtkRefPtr<VntPopupMenu> first, second;
};

// Centres are 120 px apart and buttons 110 wide, which leaves a gap of 10: the first covers 15 to
// 125, the second 135 to 245.
TEST_F(MenuBarTest, ButtonsSitSideBySideFromTheLeft)
{
    auto* a = dynamic_cast<VntPushButton*>(bar->children[0].get());
    auto* b = dynamic_cast<VntPushButton*>(bar->children[2].get()); // each button, then its popup
    ASSERT_TRUE(a && b);
    EXPECT_FLOAT_EQ(a->x(), 70);
    EXPECT_FLOAT_EQ(b->x(), 190);
    EXPECT_FLOAT_EQ(a->y(), 585);
    EXPECT_FLOAT_EQ(a->width, 110);
    EXPECT_FALSE(first->movable);
}

TEST_F(MenuBarTest, SecondButtonClosesTheFirstPopupAndKeysNeverReachThem)
{
    click(70);
    EXPECT_TRUE(first->shown);
    EXPECT_GT(first->fadeRate, 0);
    // Its body starts 45 px below the top of the screen, under its button.
    EXPECT_FLOAT_EQ(first->y() + first->height / 2, 555);
    EXPECT_FLOAT_EQ(first->x(), 70);
    drawAfter(1);
    // With an item selected, Enter would send 'p' if the bar passed keys on to its open popup.
    first->selectedIndex = 0;
    EXPECT_FALSE(bar->keyPress(0, 0, 13, ""));
    EXPECT_TRUE(screen.keys.empty());
    click(190);
    EXPECT_LT(first->fadeRate, 0);
    EXPECT_TRUE(second->shown);
    drawAfter(1);
    // A second click on the same button closes its own popup.
    click(190);
    EXPECT_LT(second->fadeRate, 0);
}

TEST_F(MenuBarTest, FadesOutHalfASecondAfterTheMouseLeavesUnlessHeld)
{
    EXPECT_FLOAT_EQ(bar->opacity, 1);
    // Far below the bar. Half the opacity goes in 0.25 s, so the whole fade takes 0.5 s.
    bar->mouseMove(400, 300);
    drawAfter(0.25);
    EXPECT_NEAR(bar->opacity, 0.5f, 1e-5);
    EXPECT_TRUE(bar->shown);
    drawAfter(0.25);
    // A small step past the end, so that the fade is certain to have finished and stops at exactly
    // 0.
    drawAfter(0.01);
    EXPECT_EQ(bar->opacity, 0.0f);
    EXPECT_FALSE(bar->shown);
    recorder.clear();
    drawAfter(0.01);
    EXPECT_EQ(recorder.count("glBegin"), 0);

    // The pointer is still away from the bar, so only holdsMenuBar can bring it back and keep it
    // there.
    screen.paused = true;
    drawAfter(0.5);
    drawAfter(0.01);
    EXPECT_FLOAT_EQ(bar->opacity, 1);
    drawAfter(2);
    EXPECT_FLOAT_EQ(bar->opacity, 1);
}

} // namespace
