// A flight screen on the demo scenery with the real multiplayer session over a scripted
// client: the test queues the server's messages, sets the connection state and reads what
// the flight screen sent; the chat window records its lines.
#pragma once

#include "../sim/FlightModuleFakes.h"

#include "aircraft/VntMPAircraft.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkThread.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "net/multiplayer/VntMPLoaderThread.h"
#include "net/multiplayer/VntMultiplayer.h"
#include "net/protocol/VntNetFlight.h"
#include "net/protocol/VntNetSession.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"
#include "support/GlTestContext.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Runs a real VntFlightModule and a real VntMultiplayer against a client fed by the test. When the
// flight asks MultiplayerServices for its client, session and chat window, the services hand the
// objects over and keep plain pointers to them. client(), session() and chat() dereference those
// pointers, so a test calls join() first and stops if it fails. receive() only queues a message;
// step() gives the session its turn to take it, and takeOpcodes() tells what went out. The fixture
// points the global options and directories at the test's own values and resets them afterwards.
struct ChatLine
{
    std::string sender, text;
    bool ownColour; // the window's own colour
};

struct RecordingChat : VntNullWidgetOf<VntChatWindowBase>
{
    void addMessage(const std::string& sender, const std::string& text, const float* rgba) override
    {
        lines.push_back({sender, text, rgba == nullptr});
    }
    // Both strings must match exactly. The comparison is evaluated before the +=, so a matching
    // line adds 1 and any other adds 0.
    int count(const std::string& sender, const std::string& text) const
    {
        int n = 0;
        for (const ChatLine& line : lines)
            n += line.sender == sender && line.text == text;
        return n;
    }
    std::vector<ChatLine> lines;
};

struct ScriptedClient : FakeClient
{
    bool receive(VntNetMessage& message) override
    {
        if (incoming.empty())
            return false;
        // Copied out before pop_front destroys the queued element. With an empty queue the
        // caller's message stays as it was.
        message = incoming.front();
        message.rewind(); // as the client hands messages over
        incoming.pop_front();
        return true;
    }
    bool hasMessages() override { return !incoming.empty(); }
    int state() override { return connectionState; }
    void updateRates() override { ++rateUpdates; }
    void setRejoinMessage(const VntNetMessage& message) override { rejoin = message.bytes(); }

    // Opcodes of what was sent since the last call, in order.
    std::vector<int> takeOpcodes()
    {
        std::vector<int> out;
        // read is the number of sent messages already reported: with 5 sent and read at 3, this
        // returns the opcodes of sent[3] and sent[4], and a second call returns none. An empty
        // message gives -1, which no opcode byte can equal.
        for (size_t i = read; i < sent.size(); ++i)
            out.push_back(sent[i].bytes.empty() ? -1 : sent[i].bytes[0]);
        read = sent.size();
        return out;
    }

    std::deque<VntNetMessage> incoming;
    std::vector<uint8_t> rejoin; // what the client sends first after reconnecting itself
    int connectionState = 2;
    int rateUpdates = 0;
    size_t read = 0;
};

struct MultiplayerServices : FakeServices
{
    std::unique_ptr<VntMultiplayerClient> createClient() override
    {
        auto made = std::make_unique<ScriptedClient>();
        // Taken before the return, because the caller owns the client from then on. The inherited
        // client pointer gets the same object, and a second call would redirect both.
        scripted = made.get();
        client = made.get();
        return made;
    }
    std::unique_ptr<VntMultiplayerSession> createMultiplayerSession(VntFlightModule& flight) override
    {
        auto made = std::make_unique<VntMultiplayer>(flight);
        session = made.get();
        return made;
    }
    BtkRefPtr<VntChatWindowBase> createChatWindow(double, double, double, double) override
    {
        // chat is a plain pointer and does not keep the window alive; it is good only while a ref
        // pointer holds the window.
        chat = new RecordingChat;
        return BtkRefPtr<VntChatWindowBase>(chat);
    }
    ScriptedClient* scripted = nullptr;
    VntMultiplayer* session = nullptr;
    RecordingChat* chat = nullptr;
};

class MultiplayerFlight : public testing::Test
{
protected:
    static constexpr double demoLatitude = 47.0898, demoLongitude = 10.1649;
    // Runs once before the first fixture object is built. The gl member is constructed with each
    // fixture, ahead of SetUp(), so SetUp() would be too late for the application.
    static void SetUpTestSuite() { GlTestContext::ensureApplication(); }
    void SetUp() override
    {
        ASSERT_TRUE(gl.valid());
        theOptions = VntOptions();
        theOptions.enable_sound = false;
        theOptions.use_trackir = false;
        // Both directories are process-wide, so they are kept here for TearDown() to restore
        // before the next test runs.
        savedDataDir = Btk::dataDir;
        savedUserDir = Btk::userDir;
        Btk::dataDir = demoData();
        Btk::userDir = user.path();
        std::filesystem::create_directories(user.file("log"));
        situation.aircraftId = "vt-trainer";
        situation.terrainId = "demo";
        situation.latitude = demoLatitude;
        situation.longitude = demoLongitude;
        situation.altitude = 400;
        situation.altitudeRef = VntSituation::AGL;
        situation.speed = 25;
        situation.multiplayer = true;
        situation.mp_player_id = 5;
        situation.mp_nick = "me";
        serverFlags = 0xFF;
        timeOfDayMs = 0;
    }
    void TearDown() override
    {
        // The flight goes first, while the directories still name the test's own folders.
        flight.reset();
        Btk::dataDir = savedDataDir;
        Btk::userDir = savedUserDir;
        theOptions = VntOptions();
        serverFlags = 0xFF;
    }
    static std::string demoData() { return std::string(VT_BINARY_DIR) + "/data"; }

    // The demo flight, joined as player 5; true when every step worked.
    bool join()
    {
        flight = std::make_unique<VntFlightModule>(nullptr, &services);
        // The chain stops at the first step that fails, so a later step runs only on what the
        // earlier ones have set up.
        return flight->init() && flight->initScenery(demoData() + "/scenery/demo") &&
               flight->initWeather(situation) && flight->initPlayerAircraft(situation, false) &&
               flight->connectMultiplayer(situation);
    }
    ScriptedClient& client() { return *services.scripted; }
    VntMultiplayer& session() { return *services.session; }
    RecordingChat& chat() { return *services.chat; }

    void receive(const VntNetMessage& message) { client().incoming.push_back(message); }
    // One step's multiplayer work after frameTime seconds.
    void step(double frameTime = 0.1)
    {
        flight->frameTime = frameTime;
        flight->updateMultiplayer();
    }
    void confirm(bool withChannel = true, uint16_t channel = 300)
    {
        VntNetConnectOk ok;
        ok.serverFlags = 0x21;
        ok.month = 7;
        ok.day = 14;
        ok.serverTime = 50000;
        ok.hasChannel = withChannel;
        ok.hasVoiceCodec = withChannel;
        ok.channel = channel;
        VntNetMessage message;
        writeConnectOk(message, ok);
        receive(message);
        step(0.02);
    }
    // The other names derive from the nick: "bob" gives "bob pilot", "D-bob" and "Cbob". The id is
    // cut to one byte, so 256 would become 0.
    VntNetAircraftInfo player(int id, const std::string& nick, const std::string& aircraftId = "vt-trainer")
    {
        VntNetAircraftInfo info;
        info.playerId = uint8_t(id);
        info.aircraftId = aircraftId;
        info.pilotName = nick + " pilot";
        info.nickName = nick;
        info.registration = "D-" + nick;
        info.competitionId = "C" + nick;
        return info;
    }
    // Announces the player and steps until its loader was handled (or 20 s went by).
    void announce(const VntNetAircraftInfo& info, uint8_t opcode = VntNet::NEW_AIRCRAFT)
    {
        VntNetMessage message;
        writeAircraftInfo(message, opcode, info);
        receive(message);
        step(0.0);
        waitForLoaders();
    }
    void waitForLoaders()
    {
        // Each pass sleeps 10 ms, so 2000 passes make the 20 s limit. Once connectOk is set, a
        // pass also steps the flight by 0.1 s: a loader that needs 30 passes takes about 0.3 s of
        // real time but 3 s of frame time.
        for (int i = 0; i < 2000 && !session().loaders().empty(); ++i) {
            BtkThread::usleep(10000);
            // Between ticks nothing is handled: a zero frame time keeps the countdown.
            step(flight->connectOk ? 0.1 : 0.0);
        }
        // A failed ASSERT leaves only this function; the calling test goes on unless it checks for
        // a fatal failure itself.
        ASSERT_TRUE(session().loaders().empty()) << "a loader did not end";
    }
    static VntNetMessage playerMessage(uint8_t opcode, uint8_t id)
    {
        VntNetMessage message;
        writePlayerMessage(message, opcode, id);
        return message;
    }
    // The aircraft group holds the node.
    bool inScene(GngNode* node) const
    {
        // Looks at direct children only; a node deeper in the tree is not found.
        for (size_t i = 0; i < flight->aircraftGroup->childCount(); ++i)
            if (flight->aircraftGroup->child(i) == node)
                return true;
        return false;
    }
    bool listed(VntAircraft* aircraft) const
    {
        // Compares addresses and never dereferences the argument, so a test may ask about an
        // aircraft that is already deleted.
        for (VntAircraft* a : flight->aircraftList)
            if (a == aircraft)
                return true;
        return false;
    }

    GlTestContext gl{480, 200}; // room for the chat window where a test draws it
    TempDir user;
    std::string savedDataDir, savedUserDir;
    MultiplayerServices services;
    VntSituation situation;
    // Declared last and therefore destroyed first, while the services it was given by address and
    // the GL context still exist.
    std::unique_ptr<VntFlightModule> flight;
};
