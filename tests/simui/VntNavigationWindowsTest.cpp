// The waypoint menu, the radio frequency dialog and the help window over a flight screen
// that is not initialised: the table's texts and colours, paging, frequency texts both
// ways, what a changed channel queues, and a help file longer than the history's limit.
#include "FlightWindowsSupport.h"

#include "base/VntRadioChannel.h"
#include "simui/widgets/VntWidgetKeys.h"
#include "simui/windows/VntFlightWindows.h"
#include "simui/windows/VntFrqDialog.h"
#include "simui/windows/VntHelpWindow.h"
#include "simui/windows/VntWaypointMenu.h"
#include "simui/windows/VntWaypointMenuItem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Whole numbers, so that a recorded colour can be compared with == and needs no tolerance.
const std::vector<int64_t> green{300, 1000, 300, 1000};

// Builds an item with its figures set by hand instead of worked out from a flight, so a test can
// choose each cell. The caller passes the result straight to addItem.
VntWaypointMenuItem* row(VntFlightModule& flight, const std::string& name, double distance, double bearing,
                         double elevation, double arrival)
{
    auto* item = new VntWaypointMenuItem(&flight, VntWaypoint(0, 0, name, elevation));
    item->distance = distance;
    item->bearing = bearing;
    item->elevation = elevation;
    item->arrivalHeight = arrival;
    item->arrivalAvailable = true;
    return item;
}

using WaypointMenuTest = FlightWindowTest;

// Distances are drawn in km with one decimal and bearings are rounded, so 271.6 gives 272. A row
// is green when the arrival height is above zero and the elevation is known. An elevation of 0 or
// less counts as unknown: both height cells read n/a and the row is not green, even with an
// arrival height of 300.
TEST_F(WaypointMenuTest, CellsAndColourOfARow)
{
    struct Case
    {
        double distance, bearing, elevation, arrival;
        std::vector<std::string> cells;
        bool green;
    } cases[] = {
        {12345, 271.6, 450, -120, {"12.3", "272", "450", "-120"}, false},
        {12345, 271.6, 450, 120, {"12.3", "272", "450", "120"}, true},
        {800, 3.2, 0, 300, {"0.8", "3", "n/a", "n/a"}, false},
        {800, 3.2, -5, 300, {"0.8", "3", "n/a", "n/a"}, false},
    };
    for (const Case& c : cases) {
        BtkRefPtr<VntWaypointMenu> menu = new VntWaypointMenu(500, 300, "Navigate To: (sorted by distance)");
        showNow(*menu);
        menu->addItem(row(flight, "Hilltop", c.distance, c.bearing, c.elevation, c.arrival));
        colourFont->clear();
        ASSERT_TRUE(menu->draw());
        for (const std::string& cell : c.cells)
            ASSERT_NE(colourFont->find(cell), nullptr) << cell;
        EXPECT_EQ(colourFont->colourOf("Hilltop") == green, c.green) << c.elevation << " m, " << c.arrival;
        // The arrival cell has to take the same colour as the name, since both belong to one row.
        EXPECT_EQ(colourFont->colourOf(c.cells[3]) == green, c.green);
        // The columns stand 130 and then 60 px apart from the name.
        const float nameX = colourFont->find("Hilltop")->x;
        EXPECT_FLOAT_EQ(colourFont->find(c.cells[0])->x, nameX + 130);
        EXPECT_FLOAT_EQ(colourFont->find(c.cells[1])->x, nameX + 190);
    }
}

// Ten rows make a page. Exactly ten items must bring neither arrow nor label, and the eleventh,
// W10, brings both.
TEST_F(WaypointMenuTest, ElevenWaypointsPageAsTenAndOne)
{
    for (int count : {10, 11}) {
        BtkRefPtr<VntWaypointMenu> menu = new VntWaypointMenu(500, 300, "Navigate To: (sorted alphabetically)");
        showNow(*menu);
        for (int i = 0; i < count; ++i)
            menu->addItem(row(flight, "W" + std::to_string(i), 1000, 90, 100, 50));
        colourFont->clear();
        recorder.clear();
        menu->draw();
        EXPECT_NE(colourFont->find("W9"), nullptr);
        EXPECT_EQ(colourFont->find("W10"), nullptr);
        EXPECT_EQ(recorder.count("glBegin", GL_TRIANGLES), count == 11 ? 1 : 0) << count << ": next arrow";
        EXPECT_EQ(colourFont->find("1/2") != nullptr, count == 11);
        if (count == 10)
            continue;
        // Turned by hand rather than by a click, so this checks drawing alone. Both recordings are
        // cleared next, or the first page's texts and arrow would still be found.
        menu->page = 1;
        colourFont->clear();
        recorder.clear();
        menu->draw();
        EXPECT_NE(colourFont->find("W10"), nullptr);
        EXPECT_EQ(colourFont->find("W0"), nullptr);
        EXPECT_EQ(recorder.count("glBegin", GL_TRIANGLES), 1) << "the previous arrow only";
        EXPECT_NE(colourFont->find("2/2"), nullptr);
    }
}

TEST_F(WaypointMenuTest, AClickOnTheDrawnRowChoosesIt)
{
    BtkRefPtr<VntWaypointMenu> menu = new VntWaypointMenu(500, 300, "Navigate To: (sorted by distance)");
    showNow(*menu);
    for (int i = 0; i < 5; ++i)
        menu->addItem(row(flight, "W" + std::to_string(i), 1000, 90, 100, 50));
    menu->draw();
    const FixedFont::Drawn* third = colourFont->find("W2");
    ASSERT_NE(third, nullptr);
    // From the baseline, 5 down is the bottom of the row and 10 up from there its middle. Taking
    // the point from the drawn text proves that drawing and hit testing agree on where the rows
    // are.
    EXPECT_EQ(menu->itemAt(third->x + 10, third->y - 5 + 10), 2);
}

class FrqDialogTest : public FlightWindowTest
{
protected:
    BtkRefPtr<VntFrqDialog> openDialog(uint16_t channel)
    {
        // Must come before the dialog is made, because the dialog opens with the text of the
        // flight's current channel.
        flight.commChannel = channel;
        BtkRefPtr<VntFrqDialog> dialog = new VntFrqDialog(&flight, 500, 300, 130, 50);
        showNow(*dialog);
        return dialog;
    }
    // Empties the field, then types through the dialog's own keyPress, so the characters take the
    // path of real typing and not that of setText.
    void retype(VntFrqDialog& dialog, const std::string& text)
    {
        dialog.input->setText("");
        for (char c : text)
            dialog.keyPress(0, 0, c, std::string(1, c));
    }
};

// Channels step by 0.025 from 118.00, so 408 gives 118 + 10.2 = 128.20. Two decimals are shown,
// and a third only where the step needs it.
TEST_F(FrqDialogTest, OpensWithTheChannelsFrequency)
{
    const std::pair<uint16_t, const char*> cases[] = {{0, "118.00"}, {1, "118.025"}, {408, "128.20"}, {759, "136.975"}};
    for (const auto& [channel, text] : cases)
        EXPECT_EQ(openDialog(channel)->input->textUtf8(), text) << channel;
}

// A round trip from channel to text and back. Many of these decimals have no exact binary value,
// so a parser that simply cuts off the fraction could land one channel too low; running through
// every channel would show it. Nothing may be queued, as confirming the same channel is no change.
TEST_F(FrqDialogTest, EveryChannelsOwnTextConfirmsThatChannelAndQueuesNothing)
{
    RecordingClient& client = connect(4, "pilot");
    for (int channel = 0; channel < VntRadioChannel::COUNT; ++channel) {
        BtkRefPtr<VntFrqDialog> dialog = openDialog(uint16_t(channel));
        EXPECT_TRUE(dialog->keyPress(0, 0, VntWidgetKey::enter, "\r"));
        ASSERT_EQ(flight.commChannel, channel) << dialog->input->textUtf8();
    }
    EXPECT_TRUE(client.queued.empty());
}

// The result is the number of whole steps above 118: 122.512 is 180.48 steps and gives 180,
// 118.0249 is 0.996 and gives 0. Values outside the band stop at 0 or 759. Reading ends at the
// first character that is not part of a number, so "123,45" counts as 123, channel 200, and text
// without a number gives 0.
TEST_F(FrqDialogTest, TypedTextsSelectTheStepAtOrBelowWithinTheBand)
{
    const std::pair<const char*, int> cases[] = {
        {"118.05", 2},  {"122.512", 180}, {"118.0249", 0}, {"123.45", 218}, {"137", 759}, {"500", 759},
        {"136.99", 759}, {"-5", 0},       {"0", 0},        {"", 0},         {"abc", 0},  {"123,45", 200},
        {" 121.5", 140},
    };
    for (const auto& [text, channel] : cases) {
        // 300 is none of the expected channels, so every case has to change it.
        BtkRefPtr<VntFrqDialog> dialog = openDialog(300);
        retype(*dialog, text);
        EXPECT_TRUE(dialog->keyPress(0, 0, VntWidgetKey::enter, "\r"));
        EXPECT_EQ(flight.commChannel, channel) << '"' << text << '"';
        EXPECT_TRUE(dialog->fadeRate < 0 || !dialog->shown) << "Enter closes the dialog";
    }
}

// 130.0 would be channel 480, so a dialog that stored the text on closing would be noticed.
TEST_F(FrqDialogTest, EscAfterEditingKeepsTheChannel)
{
    RecordingClient& client = connect(4, "pilot");
    BtkRefPtr<VntFrqDialog> dialog = openDialog(188);
    retype(*dialog, "130.0");
    EXPECT_TRUE(dialog->keyPress(0, 0, VntWidgetKey::escape, "\x1b"));
    EXPECT_EQ(flight.commChannel, 188);
    EXPECT_TRUE(client.queued.empty());
}

// The second byte is the number given to connect. The channel follows with its low byte first: 408
// is 0x198, sent as 0x98, 0x01.
TEST_F(FrqDialogTest, AChangeWhileConnectedQueuesTheChannelReliably)
{
    RecordingClient& client = connect(4, "pilot");
    BtkRefPtr<VntFrqDialog> dialog = openDialog(0);
    retype(*dialog, "128.20");
    dialog->keyPress(0, 0, VntWidgetKey::enter, "\r");
    ASSERT_EQ(client.queued.size(), 1u);
    const std::vector<uint8_t> expected{0x13, 4, 408 & 0xFF, 408 >> 8};
    EXPECT_EQ(client.queued[0].bytes, expected);
    EXPECT_TRUE(client.queued[0].reliable);
}

class HelpWindowTest : public FlightWindowTest
{
protected:
    // Writes rows of two columns split by a tab. The newline goes before each row but the first,
    // so the file does not end in an empty row. The stream closes on return, which puts the text
    // on disk before the caller loads it.
    std::string writeHelp(int lines)
    {
        const std::string path = dir.path() + "/help.txt";
        std::ofstream out(path);
        for (int i = 1; i <= lines; ++i)
            out << (i > 1 ? "\n" : "") << "line " << i << "\tkey";
        return path;
    }
    TempDir dir;
};

TEST_F(HelpWindowTest, AFileOfMoreThanAHundredRowsKeepsItsLast100Rows)
{
    VntHelpWindow help(500, 300, 400, 300);
    EXPECT_EQ(help.text->indentStep, 75);
    ASSERT_TRUE(help.loadText(writeHelp(150).c_str()));
    // Two texts a row; the tab column that shared the 101st row from the end stays.
    ASSERT_EQ(help.text->lines.size(), 201u);
    EXPECT_EQ(help.text->lines[199]->text, "line 51 ");
    EXPECT_EQ(help.text->lines.front()->text, "key ") << "the last row's second column";
    EXPECT_FLOAT_EQ(help.text->lines.front()->x, 75 + 5) << "a tab column at the indent step";
    EXPECT_FLOAT_EQ(help.text->scrollBar->fraction, 1) << "scrolled to the first line";
}

// The back of the list is the oldest text. If the row limit had cut anything, it would no longer
// be the start of the file.
TEST_F(HelpWindowTest, TheDemoHelpFitsTheRowLimitWhole)
{
    const std::string path = std::string(VT_SOURCE_DIR) + "/data/help.txt";
    std::ifstream file(path);
    std::string first;
    ASSERT_TRUE(std::getline(file, first));
    VntHelpWindow help(500, 300, 400, 300);
    ASSERT_TRUE(help.loadText(path.c_str()));
    ASSERT_FALSE(help.text->lines.empty());
    // Only ten characters are compared, because the window splits a row at its tabs and adds a
    // space to each piece.
    EXPECT_EQ(help.text->lines.back()->text.substr(0, 10), first.substr(0, 10));
}

TEST_F(HelpWindowTest, AMissingFileLoadsNothing)
{
    VntHelpWindow help(500, 300, 400, 300);
    EXPECT_FALSE(help.loadText((dir.path() + "/none.txt").c_str()));
    EXPECT_FALSE(help.loadText(nullptr));
}

// Calling showHelpWindow again while the window is open must not add it to the root widgets twice.
// The toggle key is sent to the root widget, as the flight screen would do it, and must reach the
// inner window, whose fade rate then turns negative.
TEST_F(HelpWindowTest, TheHelpKeyShowsTheWindowOnceAndItsToggleKeyClosesIt)
{
    BtkRefPtr<VntHelpWindowBase> window = new VntFlightHelpWindow(new VntHelpWindow(500, 300, 400, 300));
    window->toggleKey = 1001;
    ASSERT_TRUE(window->loadFile(writeHelp(3)));
    flight.helpWindow = window;
    EXPECT_FALSE(window->isShown()) << "created hidden: only the key shows it";
    flight.showHelpWindow();
    flight.showHelpWindow();
    EXPECT_EQ(flight.rootWidgets.size(), 1u);
    EXPECT_TRUE(window->isShown());
    // Gives the opening fade time to run before the key asks for the closing one.
    FakeClock::advance(0.5);
    window->draw();
    EXPECT_TRUE(flight.rootWidgets.front()->keyPress(1001, ""));
    EXPECT_LT(static_cast<VntFlightHelpWindow&>(*window).help->fadeRate, 0) << "fading out";
    // The flight's two references go first, so the window can be freed with the local pointer,
    // before the fixture is torn down.
    flight.rootWidgets.clear();
    flight.helpWindow = nullptr;
}

} // namespace
