// The flight screen's 2D layer over the 3D view: the timed message queue, the readouts of
// HUD modes 1 (full) and 2 (compact status bar), the panels (controls, replay clock,
// free-flight camera, status bar, navigation, speed to fly, wind), the tracking service's
// banners, the loading screen and the tip of the day. Overlay pixels, origin lower left,
// y up; every constant length is times the UI scale. GUI thread only.
#pragma once

#include "engine/GngOverlay.h"
#include "engine/GngTexture2D.h"
#include "engine/GngVec4f.h"
#include "simui/hud/VntHudView.h"
#include "simui/hud/VntTextMessage.h"
#include "sim/VntFlightHud.h"

#include <list>
#include <string>
#include <vector>

// One text as the HUD drew it, for tests that read what a pilot would see.
struct VntHudText
{
    std::string text;
    float x = 0, y = 0;
    GngVec4f colour;
    const GngFont* font = nullptr;
};

class VntHud : public GngOverlay, public VntFlightHud
{
public:
    VntHud();
    ~VntHud() override;

    // Messages. Higher priorities stand first; a new message goes ahead of equal ones.
    void addMessage(const std::string& text, double seconds, int priority);
    void addMessage(const std::string& text, const float rgba[4], double seconds, int priority) override;
    BtkRefPtr<VntHudMessage> createMessage(const std::string& text, double seconds, int priority) override;
    // Only messages this HUD created can be queued.
    void queueMessage(VntHudMessage* message) override;
    bool removeMessage(VntHudMessage* message) override;
    int clearMessages(int maxPriority) override;
    // Ages the front message and counts the banner down.
    void update(double seconds) override;
    VntTextMessage* frontMessage() const { return messages.empty() ? nullptr : messages.front().get(); }

    bool loadFonts(const VntOptions& options) override;
    // Stand-in fonts (tests): overlay, small, message and large.
    void setFonts(GngFont* overlayFont, GngFont* small, GngFont* message, GngFont* large);
    bool showTipOfTheDay(const std::string& path) override;
    void setSize(int w, int h) override;

    void beginOverlay() override { begin(); }
    void draw(VntFlightModule& flight) override;
    void endOverlay() override { end(); }
    void drawMapOverlay(VntFlightModule& flight) override;
    // One frame of what the view holds, between the overlay's begin and end; drawn when it
    // returns, so what the flight screen draws next lies over it.
    void drawView(const VntHudView& view);
    // alpha 0..1, progress 0..1 (negative: no bar), text null: "Loading, please wait...".
    void drawLoadingScreen(float alpha, float progress, const char* text) override;

    // The panels.
    void drawControls(const VntHudView& view);
    void drawReplayClock(const VntHudView& view);
    void drawFreeCameraInfo(const VntHudView& view);
    void drawStatusBar(const VntHudView& view);
    void drawNavigation(const VntHudView& view);
    void drawSpeedToFly(const VntHudView& view);
    // Negative x or y: the default place.
    void drawWindIndicator(const VntHudView& view, float x, float y);

    // Texts the readouts and panels show.
    // "12:34:56 UTC" with the date first; tracked flights add the data state.
    static std::string clockText(const VntHudReplay& replay, VntTrackingStatus* tracking);
    static std::string timeText(uint32_t clockMs); // "Time: 12:34:56"
    static std::string altitudeText(double altitude, double aboveGround, bool imperial);
    static std::string speedText(double trueAirspeed, double groundSpeed, bool imperial);
    // "47:30:00S": whole degrees, minutes, seconds of the absolute value and the hemisphere.
    static std::string dmsText(double degrees, char positive, char negative);
    // Magnetos and fuel valve rows; on is set for the yellow state.
    static std::string magnetosText(int magnetos, bool& on);
    static std::string fuelValveText(int valve, int valveCount, bool& on);
    // Bearing minus heading in (-180, 180] (deg).
    static double deviation(double bearing, double heading);
    // Height (m) over the target after gliding to it at the speed to fly v (km/h) with sink
    // w (m/s, negative down); false when the polar gives no glide (v or w not below 0).
    static bool arrivalHeight(double altitude, double elevation, double distance, double v, double w,
                              double& height);
    // Length (pixels) of a deviation bar for r in -1..1.
    static int barLength(double r);

    std::list<BtkRefPtr<VntTextMessage>> messages;
    BtkRefPtr<GngFont> smallFont, messageFont, largeFont;
    std::string tipText;
    GngVec4f hudColor{1, 0, 0, 1};
    BtkRefPtr<GngTexture2D> bannerTexture;
    float bannerTimer = -1;        // s left for the current banner
    int bannerIndex = 9999999;     // the first advance wraps to 0
    float bannerTime = 10;         // s each banner stands, from the tracking client
    int bannerWidth = 0, bannerHeight = 0; // pixels as drawn
    float bannerAlpha = 0;
    std::vector<VntHudText>* textLog = nullptr; // tests: every text drawn

private:
    void insert(VntTextMessage* message);
    void drawReadouts(const VntHudView& view);
    void drawBanner(const VntHudView& view);
    // Text in a font and colour with its baseline origin at (x, y).
    void text(GngFont* textFont, float x, float y, const GngVec4f& colour, const std::string& line);
    // A readout in the overlay font and the HUD colour.
    void print(float x, float y, const std::string& line);
    int textWidth(GngFont* textFont, const std::string& line) const;
    void drawBar(float centreX, float y, double r, bool vertical);
    // The task's state line of the status bar and the navigation title.
    std::string taskStateText(const VntHudView& view, bool navigation) const;
};
