/*
 * Keeps a frequency, its text and the flight screen's channel in step and draws the text on a
 * small page. update() calls setFrequency() when the followed channel differs, then redraws only
 * if the redraw flag is set. Selecting the radio with a click stops the following and keeps the
 * flag set, so that the text can blink.
 */
#include "instruments/VntCommRadio.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "base/VntRadioChannel.h"
#include "engine/GngFont.h"
#include "engine/GngLinearControl.h"
#include "instruments/VntDigitalScreen.h"
#include "sim/VntFlightModule.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float pageWidth = 128.0f; // pixels
constexpr float rightMargin = 24.0f;

std::string fontPath()
{
    return Btk::dataDir + "/instruments/digital.ttf";
}

float textWidth(const GngFont* font, const std::string& text)
{
    float width = 0, height = 0;
    if (font)
        font->getTextSize(text.c_str(), width, height);
    return width;
}

} // namespace

VntCommRadio::VntCommRadio(GngScene* scene) : VntInstrument(scene)
{
    // flight_ is still null here, so no channel is sent. The call also sets redraw, which the next
    // line clears.
    setFrequency(122.7);
    redraw = false;
}

VntCommRadio::~VntCommRadio() = default;

bool VntCommRadio::initialize(const std::string& path, const float pos[3], double width, double height,
                              const float screenPos[3], double screenWidth, double screenHeight,
                              VntFlightModule* flight)
{
    flight_ = flight;
    if (!loadModel(path, pos, width, height)) {
        logPrintf(LOG_ERROR, "VntCommRadio: couldn't open 3D model: %s", path.c_str());
        return false;
    }
    if (!VntDigitalScreen::available()) {
        logPrintf(LOG_ERROR, "VntCommRadio: No FBO\n");
        return false;
    }
    volumeControl_ = static_cast<GngLinearControl*>(findNode("volume control", GngTypeId::LinearControl));
    const float grey[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    screen_ = addScreen(screenPos, screenWidth, screenHeight, 128, 64, grey);
    screen_->setName("screen");
    redraw = true;
    return true;
}

void VntCommRadio::setFrequency(double frequencyMHz)
{
    // 122.71 MHz is 4908.4 steps, rounds to 4908 and gives 122.7; 140 is held at 136.975.
    const double steps = std::round(frequencyMHz * 1000.0 / 25.0);
    const double stepped = std::clamp(steps * 25.0 / 1000.0, 118.0, 136.975);
    // The channel and the text come from the frequency after the band limits, so a
    // frequency above the band shows and sends its top channel.
    const uint16_t channel = VntRadioChannel::fromMHz(std::isfinite(stepped) ? stepped : 118.0);
    frequency = VntRadioChannel::toMHz(channel);
    frequencyText_ = VntRadioChannel::toText(channel);
    if (flight_)
        flight_->setCommChannel(channel);
    redraw = true;
}

bool VntCommRadio::loadFonts()
{
    const char* message = "VntCommRadio: couldn't open font: ";
    return VntGlassPage::loadFont(largeFont_, fontPath(), 36, GngFont::Polygon, message) &&
           VntGlassPage::loadFont(smallFont_, fontPath(), 24, GngFont::Polygon, message);
}

VntGlassPage VntCommRadio::page() const
{
    VntGlassPage out;
    // A blink phase above 0.5 s leaves the frequency out. A text 80 pixels wide starts at x 24,
    // from 128 - 80 - 24.
    if (blinkTime <= 0.5f)
        out.text(true, pageWidth - textWidth(largeFont_.get(), frequencyText_) - rightMargin, 28, frequencyText_);
    const std::string battery = "11.7V";
    out.text(false, pageWidth - textWidth(smallFont_.get(), battery) - rightMargin, 4, battery);
    return out;
}

void VntCommRadio::update(double dt, VntFlightContext* flight)
{
    if (!loadFonts())
        return;
    VntFlightModule* screen = flight_ ? flight_ : flightScreen(flight);
    if (selected) {
        redraw = true;
    } else if (screen) {
        // Channel 188 reads as 122.7 MHz. The tolerance below absorbs rounding and is far smaller
        // than the 0.025 step, so a real channel change gets through.
        const double followed = screen->commChannel / 40.0 + 118.0;
        if (std::fabs(followed - frequency) > 1e-4) {
            logPrintf(LOG_DEBUG, "VntCommRadio: update frq: %f -> %f", followed, frequency);
            setFrequency(followed);
        }
    }
    if (!redraw)
        return;
    if (selected) {
        blinkTime += float(dt);
        // A loop, since one long step may cover several periods: 2.3 leaves 0.3.
        while (blinkTime > 1.0f)
            blinkTime -= 1.0f;
    } else {
        // Phase 0 lies in the visible half, so a deselected radio shows its frequency steadily.
        blinkTime = 0.0f;
    }
    if (!screen_ || !screen_->beginDraw())
        return;
    page().draw(largeFont_.get(), smallFont_.get());
    screen_->endDraw();
    // Cleared only after a finished page; when beginDraw() refuses, the flag survives and the next
    // update tries again.
    redraw = false;
    ++pagesDrawn_;
}

void VntCommRadio::mousePress(int x, int, int, GngNode* hit)
{
    lastX_ = x;
    if (hit && hit->name() == "screen")
        selected = !selected;
}

void VntCommRadio::mouseDrag(int x, int, GngNode*)
{
    redraw = true;
    // 100 pixels cover the whole range: 0.5 dragged 30 right gives 0.8. lastX_ moves on even at a
    // limit, so dragging back takes effect at once.
    volume = std::clamp(volume + float(x - lastX_) / 100.0f, 0.0f, 1.0f);
    lastX_ = x;
    if (volumeControl_)
        volumeControl_->setFraction(volume);
}
