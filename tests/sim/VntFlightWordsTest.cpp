// The flight screen's command words: ranges, the autopilot words, views, windows, chat and
// the viewed aircraft, and lines that do nothing.
#include "FlightInputFixture.h"

#include "net/protocol/VntNetFlight.h"
#include "support/LogCapture.h"

// Sends each line through command() and reads back the control it names. Values beyond a limit
// land on the limit, and text after the number is ignored.
TEST_F(FlightInput, ControlWordsClampTheirValues)
{
    struct Case
    {
        const char* line;
        // A pointer to member lets one loop check a different control in each row.
        double VntAircraftControls::*value;
        double expected;
    };
    const Case cases[] = {
        {"THR 1.7", &VntAircraftControls::throttle, 1.0},
        {"THR -2", &VntAircraftControls::throttle, 0.0},
        {"THR 0.5\n", &VntAircraftControls::throttle, 0.5}, // as the port queues it
        {"AIL -3", &VntAircraftControls::aileron, -1.0},
        {"ELE 0.25 surplus", &VntAircraftControls::elevator, 0.25},
        {"RUD 2", &VntAircraftControls::pedals, 1.0},
        {"TRM 1.5", &VntAircraftControls::trim, 1.5}, // no limit
        {"ABK 3", &VntAircraftControls::airbrakes, 1.0},
        {"MIX 0.3", &VntAircraftControls::mixture, 0.3},
        {"FLP 4e59", &VntAircraftControls::flaps, 1.0}, // no notches: the lever's own range
        {"FLP -2", &VntAircraftControls::flaps, 0.0},
        {"FLP 0.4", &VntAircraftControls::flaps, 0.4},
    };
    // The FLP rows hold only for a lever without notches, so this is checked before they run.
    ASSERT_FALSE(controls->hasFlapNotches);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        flight->command(c.line);
        EXPECT_DOUBLE_EQ(controls->*c.value, c.expected);
    }
    struct IntCase
    {
        const char* line;
        int expected;
    };
    // The magneto switch is an integer and needs its own table. Its range is 0 to 3, so 7 becomes
    // 3 and -1 becomes 0.
    for (const IntCase& c : {IntCase{"MAG 7", 3}, IntCase{"MAG -1", 0}, IntCase{"MAG 2", 2}}) {
        SCOPED_TRACE(c.line);
        flight->command(c.line);
        EXPECT_EQ(controls->magnetos, c.expected);
    }
    controls->fuelValveMax = 1;
    // With fuelValveMax at 1 the highest position reached is 2, one above that number.
    flight->command("FUV 9");
    EXPECT_EQ(controls->fuelValve, 2);
    flight->command("WBK 0.7");
    EXPECT_DOUBLE_EQ(controls->wheelbrakes, 0.7);
}

// Every lever word below, above and inside its range: the sticks and pedals -1..1, the
// levers 0..1.
TEST_F(FlightInput, EveryLeverWordHoldsItsRange)
{
    struct Word
    {
        const char* word;
        double VntAircraftControls::*value;
        double low, high;
    } words[] = {
        {"AIL", &VntAircraftControls::aileron, -1, 1},      {"ELE", &VntAircraftControls::elevator, -1, 1},
        {"RUD", &VntAircraftControls::pedals, -1, 1},       {"THR", &VntAircraftControls::throttle, 0, 1},
        {"PIT", &VntAircraftControls::propPitch, 0, 1},     {"PRBK", &VntAircraftControls::propBrake, 0, 1},
        {"MIX", &VntAircraftControls::mixture, 0, 1},       {"TBO", &VntAircraftControls::turbo, 0, 1},
        {"ABK", &VntAircraftControls::airbrakes, 0, 1},     {"WBK", &VntAircraftControls::wheelbrakes, 0, 1},
    };
    for (const Word& w : words) {
        struct Case
        {
            double sent, expected;
        };
        // One value below the range, one above, one inside and the lower limit itself. For THR,
        // -3.5 gives 0 and 2.5 gives 1; for AIL the same two give -1 and 1.
        for (const Case& c : {Case{-3.5, w.low}, Case{2.5, w.high}, Case{0.4, 0.4}, Case{w.low, w.low}}) {
            SCOPED_TRACE(std::string(w.word) + " " + std::to_string(c.sent));
            // 0.25 is none of the expected results, so a word that is ignored cannot pass by
            // leaving the old value.
            controls->*w.value = 0.25; // a value the word must replace
            // std::to_string writes six decimals, as in "THR 0.400000", which reads back as the
            // same double.
            flight->command(std::string(w.word) + " " + std::to_string(c.sent));
            EXPECT_DOUBLE_EQ(controls->*w.value, c.expected);
        }
    }
}

TEST_F(FlightInput, WordsThatDoNothing)
{
    // 0.4 differs from the 0.9 in the lines and also from 0, so an unreadable number taken as zero
    // would be noticed.
    controls->throttle = 0.4;
    // Words are matched whole and in capitals, and a lever word needs a readable number after it.
    // For anything else command() returns false and changes nothing.
    const char* lines[] = {"thr 0.9", "THR", "THR abc", "THRX 0.9", "", "   ", "XYZ 1", "Thr 0.9", "THR\t"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(flight->command(line));
        EXPECT_DOUBLE_EQ(controls->throttle, 0.4);
    }
}

TEST_F(FlightInput, AutopilotSpeedWord)
{
    flight->command("APSPD 1 100");
    EXPECT_NEAR(pilot->targetSpeed, 27.78, 0.005);
    // The word takes km/h and the pilot holds m/s: 100 / 3.6 = 27.78.
    EXPECT_DOUBLE_EQ(pilot->targetSpeed, 100 / 3.6);
    // Speed is held through pitch, so the pitch hold comes on with it, and both engage flags are
    // set too.
    EXPECT_TRUE(pilot->speedByPitch && pilot->speedByPitchEngage && pilot->pitchHold && pilot->pitchHoldEngage);
    EXPECT_FALSE(pilot->speedToFly);
    // Switching off needs no speed after the 0 and clears all four flags.
    flight->command("APSPD 0");
    EXPECT_FALSE(pilot->speedByPitch || pilot->speedByPitchEngage || pilot->pitchHold || pilot->pitchHoldEngage);

    // Without a pilot nothing happens, and nothing is read.
    pilot->targetSpeed = 10;
    // The test's own pointer still reaches the pilot while the player has none, so its untouched
    // target of 10 can be read afterwards.
    player->pilot = nullptr;
    EXPECT_FALSE(flight->command("APSPD 1 100"));
    player->pilot = pilot;
    EXPECT_DOUBLE_EQ(pilot->targetSpeed, 10);
    EXPECT_FALSE(pilot->speedByPitch);
    // An unreadable speed leaves the hold off.
    EXPECT_FALSE(flight->command("APSPD 1 fast"));
    EXPECT_FALSE(pilot->speedByPitch);
}

TEST_F(FlightInput, AutopilotRollAndHeadingWords)
{
    flight->command("APROL 1 30");
    // The angle goes from degrees to radians in single precision. The expected value takes the
    // same cast, since EXPECT_DOUBLE_EQ would otherwise see the rounding.
    EXPECT_DOUBLE_EQ(pilot->targetRoll, double(float(30 * M_PI / 180)));
    EXPECT_TRUE(pilot->rollHold && pilot->rollHoldEngage && pilot->rudderCoordination);
    flight->command("APHDG 1 270");
    // Unlike the roll angle, the heading stays in degrees. The heading is held by rolling, so the
    // word keeps the roll hold on and resets the earlier 30 degree target to 0.
    EXPECT_DOUBLE_EQ(pilot->targetHeading, 270);
    EXPECT_DOUBLE_EQ(pilot->targetRoll, 0);
    EXPECT_TRUE(pilot->headingByRoll && pilot->rollHold);
    flight->command("APHDG 0");
    EXPECT_FALSE(pilot->headingByRoll || pilot->rollHold || pilot->rudderCoordination);
    // APRUD waits while the roll hold is on.
    flight->command("APROL 1 10");
    // Refused at this point, while the same word succeeds below once APROL 0 has released the roll
    // hold.
    flight->command("APRUD 1");
    EXPECT_FALSE(flight->autoRudder);
    flight->command("APROL 0");
    flight->command("APRUD 1");
    EXPECT_TRUE(flight->autoRudder);
    EXPECT_TRUE(pilot->rudderCoordination);
}

TEST_F(FlightInput, AircraftWordCountsFromOne)
{
    // The player is aircraft 1 and the added one is aircraft 2.
    VntAircraft* other = addAircraft("D-0002");
    flight->command("AC 2");
    EXPECT_EQ(flight->viewAircraft, other);
    flight->command("AC 1");
    EXPECT_EQ(flight->viewAircraft, player);
    // With two aircraft both 0 and 3 are out of range, and the view stays on the player.
    flight->command("AC 0");
    flight->command("AC 3");
    EXPECT_EQ(flight->viewAircraft, player);
}

TEST_F(FlightInput, ViewWordOutsideItsRangeWarnsAndKeepsTheView)
{
    LogCapture log;
    // Starts from the spot view, so that keeping the view can be told from falling back to the
    // inside one.
    flight->command("VIEW 1");
    EXPECT_EQ(flight->currentCamera, &flight->spotCamera);
    flight->command("VIEW 7");
    EXPECT_TRUE(log.contains("Unknown camera mode for VIEW command"));
    EXPECT_EQ(flight->currentCamera, &flight->spotCamera);
    flight->command("VIEW 0");
    EXPECT_EQ(flight->currentCamera, &flight->insideCamera);
}

TEST_F(FlightInput, ChatWordSendsTheRestOfTheLineAsItIs)
{
    BtkRefPtr<RecordingChat> chat(new RecordingChat);
    flight->chatWindow = chat.get();
    flight->nick = "me";
    // The text sent starts right after CHAT, so its leading space comes along and parts the nick
    // from the words. The final newline is dropped.
    flight->command("CHAT hello\n");
    flight->command("CHAT /debug"); // the leading space hides the slash command
    EXPECT_EQ(chat->lines, (std::vector<std::string>{"<me> hello", "<me> /debug"}));
    // Had /debug been run as a command and not sent as chat, this option would be on.
    EXPECT_FALSE(theOptions.debug_mode);
}

// Another program's bytes go to the other pilots and into the window as UTF-8.
TEST_F(FlightInput, ChatWordSendsBytesThatAreNotUtf8Replaced)
{
    BtkRefPtr<RecordingChat> chat(new RecordingChat);
    flight->chatWindow = chat.get();
    flight->nick = "me";
    auto client = std::make_unique<FakeClient>();
    // Taken before the move: moving the unique_ptr passes on ownership but leaves the object where
    // it is, so the reference stays valid while the flight keeps the client.
    FakeClient& sent = *client;
    flight->client = std::move(client);
    flight->connectOk = true;
    // The byte 0xff never occurs in UTF-8. It is replaced by U+FFFD, the three bytes EF BF BD.
    flight->command("CHAT hello \xff\n");
    EXPECT_EQ(chat->lines, (std::vector<std::string>{"<me> hello \xEF\xBF\xBD"}));
    // Stops here if nothing was sent, because the next line reads the first message.
    ASSERT_EQ(sent.sent.size(), 1u);
    VntNetMessage message(sent.sent[0].bytes.data(), sent.sent[0].bytes.size());
    message.rewind();
    uint8_t opcode = 0;
    VntNetChat line;
    // The opcode comes first and has to be read off before readChat takes the rest.
    ASSERT_TRUE(message.readUInt8(opcode) && readChat(message, line));
    EXPECT_EQ(line.text, " hello \xEF\xBF\xBD"); // the rest of the line as it is
}

// Alone, the word stops the flight. In a shared one time has to go on, so it switches on the speed
// and roll holds and tells the pilot.
TEST_F(FlightInput, PauseWordInASharedFlightEngagesTheHolds)
{
    flight->command("PAUSE 1");
    EXPECT_TRUE(flight->paused);
    flight->command("PAUSE 0");
    EXPECT_FALSE(flight->paused);
    flight->connected = true;
    flight->command("PAUSE 1");
    EXPECT_FALSE(flight->paused);
    EXPECT_TRUE(pilot->speedByPitch && pilot->rollHold);
    EXPECT_EQ(messages().back(), "Auto Pilot ON");
    flight->command("PAUSE 0");
    EXPECT_FALSE(pilot->speedByPitch || pilot->rollHold);
    EXPECT_EQ(messages().back(), "Auto Pilot OFF");
}

TEST_F(FlightInput, ResultsWordOpensOneWindowAndClosesThemAll)
{
    flight->keyboardMap().setKey(VntKeyboardMap::results_menu, 114);
    flight->command("RSLT 1");
    // The second RSLT 1 finds the menu open and makes no other window.
    flight->command("RSLT 1");
    ASSERT_EQ(services.made.size(), 1u);
    EXPECT_EQ(services.made[0]->kind, VntFlightWindowKind::resultsMenu);
    // The window is given the code bound to results_menu, here 114.
    EXPECT_EQ(services.made[0]->toggleKey, 114);
    EXPECT_TRUE(flight->isResultsMenuShown());
    flight->command("RSLT 0");
    EXPECT_FALSE(flight->isResultsMenuShown());
    flight->command("SPLT 1"); // no task
    // The count still stands at the one results window, so SPLT made none.
    EXPECT_EQ(services.made.size(), 1u);
}

TEST_F(FlightInput, DisplayWords)
{
    flight->command("HUD 2");
    EXPECT_EQ(services.hud->mode, 2);
    flight->command("LAB 5");
    EXPECT_EQ(labelMode, 5);
    EXPECT_FALSE(flight->labels->hidden);
    // Mode 0 hides the label node itself, where the mode before it left the node shown.
    flight->command("LAB 0");
    EXPECT_TRUE(flight->labels->hidden);
    flight->command("PIC");
    // The word only sets a request; no picture has been taken when it returns.
    EXPECT_TRUE(flight->screenshotRequested);
    flight->command("CPT 0");
    EXPECT_FALSE(flight->showCockpit);
    flight->command("JOY 1");
    EXPECT_TRUE(flight->joystick->enabled);
    // Bit 0 of the server flags permits the thermal display: with 0 the word is refused, with 1 it
    // takes effect.
    serverFlags = 0;
    flight->command("THM 1");
    EXPECT_FALSE(flight->showThermals);
    EXPECT_TRUE(messages().empty()); // refused silently, unlike the key
    serverFlags = 1;
    flight->command("THM 1");
    EXPECT_TRUE(flight->showThermals);
}
