// What the flight-window tests share: the widget fixture over a flight screen that is not
// initialised, a multiplayer client that records what is queued, and a font that remembers
// the colour each text was drawn in.
#pragma once

#include "WidgetTestSupport.h"

#include "aircraft/VntAircraft.h"
#include "net/protocol/VntNetMessage.h"
#include "sim/VntFlightModule.h"
#include "sim/VntFlightServices.h"
#include "sim/VntMultiplayerClient.h"
#include "simui/widgets/VntWindow.h"

#include <memory>
#include <string>
#include <vector>

struct QueuedMessage
{
    std::vector<uint8_t> bytes;
    bool reliable;
};

class RecordingClient : public VntMultiplayerClient
{
public:
    bool createHost(int, int) override { return true; }
    bool connect(const std::string&, int, int) override { return true; }
    void start() override {}
    void send(const VntNetMessage& message, bool reliable) override { queued.push_back({message.bytes(), reliable}); }
    bool receive(VntNetMessage&) override { return false; }
    void flush() override {}
    void stop() override {}
    void disconnect() override {}

    std::vector<QueuedMessage> queued;
};

// The fixed font, and the colour of the last glColor4fv before each text (milli-units).
class ColourFont : public FixedFont
{
public:
    explicit ColourFont(const GngGLRecorder& calls) : recorder(calls) {}
    void drawText(float x, float y, const char* text) override
    {
        std::vector<int64_t> colour(4, -1);
        const auto& calls = recorder.calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->name == std::string("glColor4fv")) {
                colour.assign(it->args, it->args + 4);
                break;
            }
        colours.push_back(colour);
        FixedFont::drawText(x, y, text);
    }
    // The colour of the last drawing of the text; empty when it was not drawn.
    std::vector<int64_t> colourOf(const std::string& text) const
    {
        for (size_t i = drawn.size(); i-- > 0;)
            if (drawn[i].text == text)
                return colours[i];
        return {};
    }
    const Drawn* find(const std::string& text) const
    {
        for (size_t i = drawn.size(); i-- > 0;)
            if (drawn[i].text == text)
                return &drawn[i];
        return nullptr;
    }
    void clear()
    {
        drawn.clear();
        colours.clear();
    }

    const GngGLRecorder& recorder;
    std::vector<std::vector<int64_t>> colours;
};

class FlightWindowTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        VntWidget::setFonts(colourFont.get(), colourFont.get(), colourFont.get());
        flight.resize(1000, 600);
    }
    void TearDown() override
    {
        flight.aircraftList.clear();
        flight.viewAircraft = nullptr;
        flight.playerAircraft = nullptr;
        flight.connected = flight.connectOk = false;
        WidgetTest::TearDown();
    }
    VntAircraft* listed(std::unique_ptr<VntAircraft> aircraft)
    {
        owned.push_back(std::move(aircraft));
        flight.aircraftList.push_back(owned.back().get());
        return owned.back().get();
    }
    // A connected flight whose client records what it queues.
    RecordingClient& connect(int playerId, const std::string& nick)
    {
        auto client = std::make_unique<RecordingClient>();
        RecordingClient& recording = *client;
        flight.client = std::move(client);
        flight.connected = flight.connectOk = true;
        flight.playerId = playerId;
        flight.nick = nick;
        return recording;
    }
    static void showNow(VntWindow& window)
    {
        window.shown = true;
        window.opacity = 1;
        window.fadeRate = 0;
        window.fadeTarget = 1;
    }

    VntFlightServices nullServices;
    BtkRefPtr<ColourFont> colourFont = new ColourFont(recorder);
    std::vector<std::unique_ptr<VntAircraft>> owned;
    VntFlightModule flight{nullptr, &nullServices};
};
