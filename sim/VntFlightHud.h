// What the flight screen shows on its HUD: fonts, the tip of the day, the loading screen,
// timed messages, both queued ones it keeps (the pause and quit prompts) and short ones
// (VntHudMessages, which the aircraft use too), and the readouts over the flight drawn once
// per frame in the HUD mode. The in-simulator interface's HUD implements it and the flight
// services create it.
#pragma once

#include "aircraft/VntHudMessages.h"
#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"

#include <string>

class VntFlightModule;
class VntOptions;

// One prompt the flight screen keeps and queues again and again.
class VntHudMessage : public BtkObject
{
public:
    VntHudMessage(const std::string& messageText, double displaySeconds, int messagePriority)
        : text(messageText), seconds(displaySeconds), priority(messagePriority)
    {
    }

    std::string text;
    double seconds; // 0: until removed
    int priority;   // higher first
};

class VntFlightHud : public VntHudMessages
{
public:
    // True when every font loaded.
    virtual bool loadFonts(const VntOptions& options) = 0;
    // True when a tip was chosen from the file.
    virtual bool showTipOfTheDay(const std::string& path) = 0;
    // alpha 0..1; progress 0..1, negative for no progress dots; text null for none.
    virtual void drawLoadingScreen(float alpha, float progress, const char* text) = 0;
    // A message made but not queued.
    virtual BtkRefPtr<VntHudMessage> createMessage(const std::string& text, double seconds, int priority)
    {
        return BtkRefPtr<VntHudMessage>(new VntHudMessage(text, seconds, priority));
    }
    virtual void queueMessage(VntHudMessage* message) = 0;
    // True when a queue entry held the message.
    virtual bool removeMessage(VntHudMessage* message) = 0;
    // Drops the messages of the priority and below; how many went.
    virtual int clearMessages(int priority) = 0;
    virtual void setSize(int width, int height) = 0;
    // Ages the timed messages by real seconds.
    virtual void update(double seconds) {}
    // The 2D layer of the render: begin enters the HUD's overlay (pixels, y up), draw
    // paints the HUD of the flight, end leaves the overlay.
    virtual void beginOverlay() {}
    virtual void draw(VntFlightModule& flight) {}
    virtual void endOverlay() {}
    // The clock and the front message over the map screen.
    virtual void drawMapOverlay(VntFlightModule& flight) {}

    // 0 off, 1 full readouts, 2 compact status bar; the hud_mode key cycles it.
    int mode = 1;
};

// Null implementation: draws nothing and drops every message until the in-simulator
// interface has a HUD.
class VntNullFlightHud : public VntFlightHud
{
public:
    void addMessage(const std::string&, const float*, double, int) override {}
    bool loadFonts(const VntOptions&) override { return false; }
    bool showTipOfTheDay(const std::string&) override { return false; }
    void drawLoadingScreen(float, float, const char*) override {}
    void queueMessage(VntHudMessage*) override {}
    bool removeMessage(VntHudMessage*) override { return false; }
    int clearMessages(int) override { return 0; }
    void setSize(int, int) override {}
};
