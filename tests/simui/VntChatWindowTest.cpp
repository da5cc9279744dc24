// The chat window over a flight screen that is not initialised: fading, wrapping, time
// stamps from a wall clock of the test's own, sending through a client that records what is
// queued, and the autopilot holds that typing engages.
#include "FlightWindowsSupport.h"

#include "aircraft/VntAutoPilot.h"
#include "navdata/VntOptions.h"
#include "sim/VntSimGlobals.h"
#include "simui/widgets/VntWidgetKeys.h"
#include "simui/windows/VntChatInput.h"
#include "simui/windows/VntChatMessageLine.h"
#include "simui/windows/VntChatWindow.h"
#include "simui/windows/VntFlightWindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixture with a chat window that starts hidden. Two clocks are in play: clockMs supplies the time
// stamps, while frame() moves the fake clock that the fades run on, so neither disturbs the other.
class ChatWindowTest : public FlightWindowTest
{
protected:
    void SetUp() override
    {
        FlightWindowTest::SetUp();
        chat = new VntChatWindow(&flight, 500, 100, 400, 150, nullptr, VntWindow::CloseButton);
        // The lambda reads clockMs at the time of the call, so a test can change it between two
        // messages.
        chat->wallClock = [this] { return clockMs; };
        flight.chatWindow = new VntFlightChatWindow(chat.get()); // where the flight echoes lines
        // theOptions is global and outlives the test, so the option is put back here and again in
        // TearDown.
        theOptions.chat_autopilot = false;
    }
    void TearDown() override
    {
        theOptions.chat_autopilot = false;
        chat = nullptr;
        flight.chatWindow = nullptr;
        FlightWindowTest::TearDown();
    }
    // Rows oldest first.
    std::vector<const VntChatMessageLine*> rows() const
    {
        std::vector<const VntChatMessageLine*> result;
        // The history keeps its newest row first, hence the reverse walk. A row of another type
        // becomes a null pointer in the result.
        for (auto it = chat->history->lines.rbegin(); it != chat->history->lines.rend(); ++it)
            result.push_back(dynamic_cast<const VntChatMessageLine*>(it->get()));
        return result;
    }
    std::vector<std::string> rowTexts() const
    {
        std::vector<std::string> texts;
        for (const VntChatMessageLine* row : rows())
            texts.push_back(row ? row->text : "(not a chat row)");
        return texts;
    }
    void type(const std::string& text)
    {
        // The character serves as both key code and text, which suits ASCII only; a multi-byte
        // character would arrive in pieces.
        for (char c : text)
            chat->keyPress(0, 0, c, std::string(1, c));
    }
    void frame(double seconds)
    {
        // The clock moves before the draw, because the draw is what brings the fade up to the new
        // time.
        FakeClock::advance(seconds);
        chat->draw();
    }
    VntAutoPilot& flyWithAutopilot()
    {
        auto aircraft = std::make_unique<VntAircraft>("vt-trainer");
        auto* pilot = new VntAutoPilot();
        aircraft->pilot = pilot; // the aircraft deletes it
        // The fixture's owned list keeps the aircraft, and with it the returned pilot, alive for
        // the rest of the test.
        flight.playerAircraft = listed(std::move(aircraft));
        return *pilot;
    }

    double clockMs = 12 * 3600 * 1000.0; // local noon
    BtkRefPtr<VntChatWindow> chat;
};

TEST_F(ChatWindowTest, AMessageFadesTheHiddenWindowInAndTheIdleWindowOutOverTwentySeconds)
{
    ASSERT_FALSE(chat->isShown());
    chat->addMessage("<bob>", "hi");
    EXPECT_TRUE(chat->shown);
    frame(0.25);
    // The fade-in gains 0.4 in a quarter second and stops at 0.8. The idle fade then loses that
    // 0.8 over 20 seconds, 0.04 a second, so 0.4 is left after ten.
    EXPECT_NEAR(chat->opacity, 0.4, 1e-4);
    frame(0.25);
    EXPECT_NEAR(chat->opacity, 0.8, 1e-4);
    frame(0.0); // the idle fade starts from here
    frame(10);
    EXPECT_NEAR(chat->opacity, 0.4, 1e-4);
    frame(10);
    EXPECT_FALSE(chat->isShown());
    EXPECT_EQ(rowTexts().size(), 1u); // the history stays
}

TEST_F(ChatWindowTest, WordsWrapWithTheStampAndSenderInFrontOfEveryRow)
{
    // 8 px glyphs, history 400 wide: room 366 px less "<bob>" and "12:00:00" with their
    // 8 px gaps leaves 246 px, 30 glyphs, for a row's text and its trailing space.
    const std::string word40(40, 'w');
    // With 27 x's, the gap, "y" and the trailing space make exactly 30 glyphs; "yz" makes 31 and
    // moves down. The 40-glyph word does not fit even an empty row, so it leaves an empty first
    // row and then stands unbroken on its own.
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::string> rows;
    } cases[] = {
        {"two spaces stay two", "a  b", {"a  b "}},
        {"a 30-glyph row fits", std::string(27, 'x') + " y", {std::string(27, 'x') + " y "}},
        {"the 31st glyph wraps", std::string(27, 'x') + " yz", {std::string(27, 'x') + " ", "yz "}},
        {"an over-long first word", word40 + " end", {"", word40 + " ", "end "}},
        {"text after a zero byte", std::string("cut") + '\0' + "hidden", {"cut "}},
    };
    for (const Case& c : cases) {
        chat->history->lines.clear();
        chat->addMessage("<bob>", c.text);
        EXPECT_EQ(rowTexts(), c.rows) << c.name;
        for (const VntChatMessageLine* row : rows()) {
            ASSERT_NE(row, nullptr) << c.name;
            EXPECT_EQ(row->timeStamp, "12:00:00") << c.name;
            EXPECT_EQ(row->sender, "<bob>") << c.name;
        }
    }
}

TEST_F(ChatWindowTest, NetworkTextOfAnyLengthOrBytesStaysWithinAHundredRows)
{
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += char(i % 7 == 0 ? ' ' : (i * 37) % 255 + 1);
    chat->addMessage("<peer>", text);
    chat->addMessage("<peer>", std::string(5000, 'z'));
    EXPECT_LE(chat->history->lines.size(), 100u);
    // A word without spaces is not split, so the 5000 characters form one row. As the newest row
    // it must survive the trimming to a hundred.
    EXPECT_EQ(rows().back()->text, std::string(5000, 'z') + " ");
}

TEST_F(ChatWindowTest, StampsComeFromTheLocalWallClock)
{
    struct Case
    {
        double ms;
        const char* stamp;
    } cases[] = {{(23 * 3600 + 59 * 60 + 59) * 1000.0 + 999, "23:59:59"}, {1000, "00:00:01"}, {0, "00:00:00"}};
    flight.simClock.setTime(8, 0, 0); // the simulation's own time does not show
    for (const Case& c : cases) {
        clockMs = c.ms;
        chat->addMessage("<system>", "tick");
        EXPECT_EQ(rows().back()->timeStamp, c.stamp);
    }
}

TEST_F(ChatWindowTest, EnterWhileConnectedQueuesTheLineUnreliablyAndEchoesIt)
{
    RecordingClient& client = connect(7, "pilot");
    chat->show();
    EXPECT_TRUE(chat->keyPress(0, 0, VntWidgetKey::enter, "\r")); // starts typing
    ASSERT_TRUE(chat->typing);
    type("hello");
    EXPECT_TRUE(chat->keyPress(0, 0, VntWidgetKey::enter, "\r"));
    EXPECT_FALSE(chat->typing);
    // No frame is drawn in between, so it is sending that sets this opacity, not a fade.
    EXPECT_FLOAT_EQ(chat->opacity, 0.8f);
    ASSERT_EQ(client.queued.size(), 1u);
    // The player id 7 follows the leading byte, then come the letters and a closing zero.
    const std::vector<uint8_t> expected{0x0B, 7, 'h', 'e', 'l', 'l', 'o', 0};
    EXPECT_EQ(client.queued[0].bytes, expected);
    EXPECT_FALSE(client.queued[0].reliable);
    ASSERT_FALSE(rows().empty());
    EXPECT_EQ(rows().back()->sender, "<pilot>");
    EXPECT_EQ(rows().back()->text, "hello ");
    EXPECT_TRUE(chat->input->text.empty());
}

TEST_F(ChatWindowTest, EnterOnAnEmptyLineEndsTypingAndQueuesNothing)
{
    RecordingClient& client = connect(7, "pilot");
    chat->show();
    // open() starts typing directly, so the single Enter that follows ends it instead of starting
    // it.
    chat->open();
    EXPECT_TRUE(chat->keyPress(0, 0, VntWidgetKey::enter, "\r"));
    EXPECT_FALSE(chat->typing);
    EXPECT_TRUE(client.queued.empty());
    EXPECT_TRUE(rows().empty());
}

TEST_F(ChatWindowTest, KeysReachTheInputOnlyWhileTyping)
{
    EXPECT_FALSE(chat->keyPress(0, 0, 'a', "a")) << "hidden";
    showNow(*chat);
    // False tells the caller that the window did not take the key.
    EXPECT_FALSE(chat->keyPress(0, 0, 'a', "a")) << "shown, not typing: the flight's key";
    EXPECT_TRUE(chat->input->text.empty());
    chat->open();
    EXPECT_TRUE(chat->keyPress(0, 0, 'a', "a"));
    EXPECT_EQ(chat->input->textUtf8(), "a");
}

TEST_F(ChatWindowTest, TypingEngagesOnlyTheHoldsThatWereOffAndSendingReleasesThem)
{
    theOptions.chat_autopilot = true;
    VntAutoPilot& pilot = flyWithAutopilot();
    // Roll is held before typing starts and speed is not. Opening the chat therefore engages speed
    // alone, and that is the one hold sending may release.
    flight.setAutoRoll(true, false);
    chat->show();
    chat->open();
    EXPECT_TRUE(flight.isAutoSpeedOn());
    EXPECT_TRUE(flight.isAutoRollOn());
    type("x");
    // No client is connected in this test, so the release of the hold does not depend on the line
    // being queued.
    chat->keyPress(0, 0, VntWidgetKey::enter, "\r");
    EXPECT_FALSE(flight.isAutoSpeedOn());
    EXPECT_TRUE(pilot.rollHold) << "it was on before typing";
}

TEST_F(ChatWindowTest, EscHidesAndLeavesTheHoldsTypingEngaged)
{
    theOptions.chat_autopilot = true;
    flyWithAutopilot();
    chat->show();
    chat->open();
    // While typing, the window fades in to full opacity, not to the 0.8 an incoming message gives
    // it.
    frame(0.5);
    ASSERT_FLOAT_EQ(chat->opacity, 1.0f);
    EXPECT_TRUE(chat->keyPress(0, 0, VntWidgetKey::escape, "\x1b"));
    EXPECT_FALSE(chat->typing);
    // Unlike Enter, Esc keeps the holds that opening the chat engaged, so the aircraft stays on
    // autopilot.
    EXPECT_TRUE(flight.isAutoSpeedOn());
    EXPECT_TRUE(flight.isAutoRollOn());
    frame(0.6);
    EXPECT_FALSE(chat->isShown());
}

// A line that comes in just before Esc, with no frame between them (a slow frame), leaves
// the window hidden: the next Esc goes on to the flight, where it asks to quit.
TEST_F(ChatWindowTest, EscBeforeANewLinesFirstFrameLeavesTheWindowHidden)
{
    chat->addMessage("<bob>", "bye");
    EXPECT_TRUE(chat->keyPress(0, 0, VntWidgetKey::escape, "\x1b"));
    // Had the message's fade-in outlived Esc, this half second would have brought the window up to
    // 0.8.
    frame(0.5);
    frame(20);
    EXPECT_FALSE(chat->isShown());
    EXPECT_FALSE(chat->keyPress(0, 0, VntWidgetKey::escape, "\x1b"));
}

TEST_F(ChatWindowTest, WithoutTheOptionTypingLeavesTheAutopilotAlone)
{
    // SetUp has switched chat_autopilot off, and the autopilot is present, so holds that stay off
    // are due to the option.
    flyWithAutopilot();
    chat->show();
    chat->open();
    EXPECT_FALSE(flight.isAutoSpeedOn());
    EXPECT_FALSE(flight.isAutoRollOn());
}

TEST_F(ChatWindowTest, TheWheelIsNotTakenEvenWithAHistoryToScroll)
{
    showNow(*chat);
    for (int i = 0; i < 40; ++i)
        chat->addMessage("<bob>", "line");
    // This shows that forty lines are enough to scroll, so the refusal below cannot come from a
    // history that is too short.
    ASSERT_TRUE(chat->history->wheel(1, 500, 100, 0)) << "the history itself would scroll";
    EXPECT_FALSE(chat->wheel(1, 500, 100, 0));
}

} // namespace
