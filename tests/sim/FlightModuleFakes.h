// Fakes of the flight screen's later-layer parts that record what the flight screen asks
// of them, and services that hand them out and keep a pointer to each.
#pragma once

#include "net/protocol/VntNetMessage.h"
#include "sim/VntFlightHud.h"
#include "sim/VntFlightServices.h"
#include "sim/VntFlightWidget.h"
#include "sim/VntHeadTracker.h"
#include "sim/VntJoystickInput.h"
#include "sim/VntMultiplayerClient.h"
#include "sim/VntRemoteControlListener.h"
#include "sim/VntSoundEnvironment.h"
#include "sim/VntTelemetryOutput.h"
#include "sim/VntTrackingClient.h"

#include <memory>
#include <string>
#include <vector>

struct FakeHud : VntFlightHud
{
    void addMessage(const std::string& text, const float*, double seconds, int priority) override
    {
        messages.push_back(text);
    }
    // The single = is meant: it sets the flag and returns true.
    bool loadFonts(const VntOptions&) override { return fontsLoaded = true; }
    bool showTipOfTheDay(const std::string& path) override
    {
        tipFile = path;
        return true;
    }
    void drawLoadingScreen(float alpha, float progress, const char* text) override
    {
        // A null text is kept as an empty string, so loadingScreens and progresses gain one entry
        // per call and the same index in both means the same screen.
        loadingScreens.push_back(text ? text : "");
        lastProgress = progress;
        progresses.push_back(progress);
    }
    // Copies the text rather than keeping the pointer, so the record does not depend on how long
    // the message object lives.
    void queueMessage(VntHudMessage* message) override { queued.push_back(message->text); }
    bool removeMessage(VntHudMessage* message) override
    {
        // Reports success even for a message that was never queued, and leaves the queued list as
        // it was; a test compares the two lists itself.
        removed.push_back(message->text);
        return true;
    }
    int clearMessages(int priority) override
    {
        clearedPriorities.push_back(priority);
        // The answer is 0 whatever was queued, since only the priority asked for is recorded.
        return 0;
    }
    void setSize(int w, int h) override { size = {w, h}; }
    void update(double seconds) override { updates.push_back(seconds); }

    std::vector<std::string> messages, queued, removed, loadingScreens;
    std::vector<int> clearedPriorities;
    std::vector<double> updates; // s per HUD update
    std::vector<float> progresses; // per loading screen drawn
    std::string tipFile;
    bool fontsLoaded = false;
    // Stays at -2 until the first loading screen is drawn.
    float lastProgress = -2;
    std::pair<int, int> size{0, 0};
};

struct FakeJoystick : VntNullJoystickInput
{
    // Only the rudder slot can read as bound, and only while the flag is set; every other slot
    // reads as unbound.
    bool isAxisBound(int slot) const override { return slot == rudderSlot && rudderBound; }
    bool rudderBound = false;
};

struct FakeOutput : VntTelemetryOutput
{
    bool open(const std::string& openAddress, int openPort) override
    {
        // Address and port are kept before the answer is given, so a test can check them for a
        // failed open too.
        address = openAddress;
        port = openPort;
        return opens;
    }
    void sendFlightState(float, VntFlightModule&) override { ++packets; }
    bool opens = true;
    int packets = 0;
    std::string address;
    int port = 0;
};

struct FakeRemoteControl : VntNullRemoteControl
{
    void start() override { started = true; }
    void stop() override { stopped = true; }
    void takeLines(std::vector<std::string>& out) override
    {
        // Appends to what the caller already has, then empties the queue so that each line is
        // handed over once: with two lines queued, the first call adds both and the next adds
        // none.
        out.insert(out.end(), lines.begin(), lines.end());
        lines.clear();
    }
    bool started = false, stopped = false;
    std::vector<std::string> lines; // queued command lines
};

// Holds a copy of the message's bytes as they were when it was sent, so reusing the message
// afterwards does not alter the record.
struct SentMessage
{
    std::vector<uint8_t> bytes;
    bool reliable;
};

struct FakeClient : VntMultiplayerClient
{
    bool createHost(int in, int out) override
    {
        bitsIn = in, bitsOut = out;
        return hostOk;
    }
    bool connect(const std::string& server, int serverPort, int timeoutMs) override
    {
        connectTimeoutMs = timeoutMs;
        return connects;
    }
    void start() override { started = true; }
    void send(const VntNetMessage& message, bool reliable) override { sent.push_back({message.bytes(), reliable}); }
    // Nothing ever arrives, so a loop that receives until the answer is false ends at once.
    bool receive(VntNetMessage&) override { return false; }
    void flush() override { ++flushes; }
    void stop() override { stopped = true; }
    void disconnect() override { disconnected = true; }

    bool hostOk = true, connects = true;
    bool started = false, stopped = false, disconnected = false;
    int flushes = 0;
    int connectTimeoutMs = 0;
    // Both stay at -1 until createHost() is called, which tells a limit of 0 from no call at all.
    int bitsIn = -1, bitsOut = -1; // what createHost was given, bits per second
    std::vector<SentMessage> sent;
};

struct FakeTracking : VntNullTrackingClient
{
    // Counted rather than flagged, so a second start shows up as 2.
    void start() override { ++starts; }
    void stop() override { stopped = true; }
    void join() override { joined = true; }
    int starts = 0;
    bool stopped = false, joined = false;
};

struct FakeSound : VntNullSoundEnvironment
{
    void setListenerGain(float gain) override { gains.push_back(gain); }
    void update() override { ++updates; }
    std::vector<float> gains;
    int updates = 0;
};

// Hands out the fakes; the flight screen owns them, the pointers stay valid while it lives.
struct FakeServices : VntFlightServices
{
    std::unique_ptr<VntFlightHud> createHud() override { return own(hud); }
    std::unique_ptr<VntJoystickInput> createJoystick() override
    {
        auto made = own(joystick);
        // The fake does not exist before this call, so a test sets rudderBound on the services
        // beforehand, and it is copied before the flight screen gets the joystick. Later changes
        // go through the joystick pointer. outputOpens works the same way for the telemetry
        // output.
        joystick->rudderBound = rudderBound;
        return made;
    }
    std::unique_ptr<VntTelemetryOutput> createTelemetryOutput() override
    {
        auto made = own(output);
        output->opens = outputOpens;
        return made;
    }
    std::unique_ptr<VntRemoteControlListener> createRemoteControl() override { return own(remote); }
    std::unique_ptr<VntHeadTracker> createHeadTracker(int port) override
    {
        // Only the port is recorded; the tracker handed out is the null one, and no pointer to it
        // is kept.
        headTrackerPorts.push_back(port);
        return std::make_unique<VntNullHeadTracker>();
    }
    std::unique_ptr<VntSoundEnvironment> createSoundEnvironment() override { return own(sound); }
    std::unique_ptr<VntMultiplayerClient> createClient() override { return own(client); }
    std::unique_ptr<VntTrackingClient> createTrackingClient() override
    {
        ++trackingClients;
        return own(tracking);
    }

    std::vector<int> headTrackerPorts; // each head tracker asked for, in order

    // Makes a fake of the type the pointer names, notes its address and gives up ownership. Moving
    // the unique_ptr to the caller does not move the object, so the noted address stays right. A
    // second request for the same part overwrites the pointer: after two createClient() calls,
    // client is the second one.
    template <class T>
    std::unique_ptr<T> own(T*& keep)
    {
        auto made = std::make_unique<T>();
        keep = made.get();
        return made;
    }

    // Each of these pointers is null until the flight screen asks for that part, so a test should
    // read it only after that.
    FakeHud* hud = nullptr;
    FakeJoystick* joystick = nullptr;
    FakeOutput* output = nullptr;
    FakeRemoteControl* remote = nullptr;
    FakeSound* sound = nullptr;
    FakeClient* client = nullptr;
    FakeTracking* tracking = nullptr;
    // Tells how many tracking clients were asked for, which the tracking pointer alone cannot, as
    // it names just the latest.
    int trackingClients = 0;
    bool rudderBound = false;
    bool outputOpens = true;
};
