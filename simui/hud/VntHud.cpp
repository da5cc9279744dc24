/*
 * Draws the text and images that lie over the flight view, the map and the loading screen.
 * Messages wait in one list sorted by priority; update ages the front one and the draw methods
 * show just that one. A frame goes from draw, which turns the flight into a VntHudView, to
 * drawView, which picks the readouts by HUD and camera mode and then adds message and banner.
 * Fonts must be in place before messages are made, since a message is given messageFont at its
 * creation. Screen y grows upwards, so lines further down have smaller values.
 */
#include "simui/hud/VntHud.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkLineReader.h"
#include "base/BtkLogger.h"
#include "base/BtkRandom.h"
#include "engine/GngDraw2D.h"
#include "engine/GngGL2DCalls.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngStateManager.h"
#include "navdata/VntOptions.h"
#include "sim/VntTrackingStatus.h"
#include "simui/widgets/VntWidget.h"

#include <cstdio>

namespace {

const char* uiFontFile = "/fonts/LiberationSans-Regular.ttf";

// Truncates to whole pixels: at a scale of 1.25, scaled(10) gives 12, not 12.5.
int scaled(double k)
{
    return int(k * VntWidget::scale());
}

} // namespace

VntHud::VntHud() = default;

VntHud::~VntHud() = default;

// Messages

void VntHud::insert(VntTextMessage* message)
{
    // Keeps the list in falling priority. Only strictly higher priorities are passed, so a new
    // message goes ahead of older ones of its own priority: adding a 3 to 5, 3, 1 gives 5, new 3,
    // old 3, 1.
    auto it = messages.begin();
    while (it != messages.end() && (*it)->priority > message->priority)
        ++it;
    messages.insert(it, BtkRefPtr<VntTextMessage>(message));
}

void VntHud::addMessage(const std::string& line, double seconds, int priority)
{
    insert(new VntTextMessage(line, priority, seconds, messageFont.get()));
}

void VntHud::addMessage(const std::string& line, const float rgba[4], double seconds, int priority)
{
    auto* message = new VntTextMessage(line, priority, seconds, messageFont.get());
    message->colour = GngVec4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    insert(message);
}

BtkRefPtr<VntHudMessage> VntHud::createMessage(const std::string& line, double seconds, int priority)
{
    return BtkRefPtr<VntHudMessage>(new VntTextMessage(line, priority, seconds, messageFont.get()));
}

void VntHud::queueMessage(VntHudMessage* message)
{
    // The list holds VntTextMessage only. A null pointer also fails the cast, so it ends in the
    // warning with an empty text.
    auto* textMessage = dynamic_cast<VntTextMessage*>(message);
    if (!textMessage) {
        logPrintf(LOG_WARNING, "HUD: message \"%s\" was not made by the HUD, not queued",
                  message ? message->text.c_str() : "");
        return;
    }
    insert(textMessage);
}

bool VntHud::removeMessage(VntHudMessage* message)
{
    for (auto it = messages.begin(); it != messages.end(); ++it) {
        // Compares by identity, not by text, and removes the first match only; a message queued
        // twice keeps its second entry.
        if (it->get() == message) {
            messages.erase(it);
            return true;
        }
    }
    return false;
}

int VntHud::clearMessages(int maxPriority)
{
    int removed = 0;
    for (auto it = messages.begin(); it != messages.end();) {
        // The limit is inclusive: with maxPriority 3, messages of priority 3 go too. erase returns
        // the next entry, so the iterator advances only in the other branch.
        if ((*it)->priority <= maxPriority) {
            it = messages.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

void VntHud::update(double seconds)
{
    // May end slightly below 0; drawBanner takes 0 or less as the sign to move to the next banner.
    if (bannerTimer > 0)
        bannerTimer -= float(seconds);
    if (messages.empty())
        return;
    // Only the front message ages. One pushed back by a higher priority keeps its elapsed time and
    // later stands for the rest of it.
    BtkRefPtr<VntTextMessage> front = messages.front();
    // Whole milliseconds are added, so a step of 0.0167 s counts as 16.
    front->elapsed += uint32_t(seconds * 1000.0);
    // A displayTime of 0 means no time limit: the message stays until it is removed or cleared.
    if (front->displayTime != 0 && front->elapsed > front->displayTime)
        messages.pop_front();
}

// Fonts and the tip of the day

bool VntHud::loadFonts(const VntOptions& options)
{
    const std::string file = Btk::dataDir + uiFontFile;
    setup(0, 0, options.screen_width, options.screen_height, file, scaled(12));
    hudColor = GngVec4f(options.hud_color[0], options.hud_color[1], options.hud_color[2], 1.0f);
    state->setColor(hudColor);
    struct Load
    {
        // A reference to the HUD's own member, so the loop below fills the three fonts directly.
        BtkRefPtr<GngFont>& font;
        int size;
        const char* error;
    } loads[] = {{largeFont, scaled(18), "error: couldn't load font: "},
                 {messageFont, scaled(14), "error: couldn't load message font: "},
                 {smallFont, scaled(10), "error: couldn't load small font: "}};
    for (Load& load : loads) {
        BtkRefPtr<GngFont> font = GngFont::getFont(file, load.size, GngFont::Texture);
        // The first failure ends the loading; fonts assigned in earlier rounds stay set.
        if (!font || !font->loaded()) {
            std::fprintf(stderr, "%s%s\n", load.error, file.c_str());
            return false;
        }
        load.font = font;
    }
    return true;
}

void VntHud::setFonts(GngFont* overlayFont, GngFont* small, GngFont* message, GngFont* large)
{
    font = overlayFont;
    // print uses the overlay font only while this flag is set, so a null font turns the readouts'
    // drawing off.
    hasFont = overlayFont != nullptr;
    smallFont = small;
    messageFont = message;
    largeFont = large;
}

bool VntHud::showTipOfTheDay(const std::string& path)
{
    // Every line is kept: the file and its lines are bounded.
    BtkLineReader in(path, 4096, 1 << 20);
    if (!in.isOpen()) {
        logPrintf(LOG_WARNING, "Couldn'open TOTD file!\n");
        return false;
    }
    // Every read, the last failing one too, gives an entry; a long line is cut rather than
    // ending the file at its 1023rd character.
    std::vector<std::string> lines;
    std::string line;
    while (in.getLine(line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    lines.emplace_back(); // the read that failed
    // u runs from 0 to 1 inclusive. With four lines read, lines has five entries and the index is
    // int(u * 4): 0 to 3 for the tips, and 4, the empty entry, only when the masked random value
    // is exactly 32767. An empty file leaves just that entry. An empty pick returns false and
    // leaves tipText as it was.
    const double u = (Btk::rand() & 0x7FFF) / 32767.0;
    const size_t index = size_t(u * double(lines.size() - 1));
    if (lines[index].empty())
        return false;
    tipText = "Tip: " + lines[index];
    return true;
}

void VntHud::setSize(int w, int h)
{
    width = w;
    height = h;
}

// Drawing helpers

int VntHud::textWidth(GngFont* textFont, const std::string& line) const
{
    int w = 0, h = 0;
    if (textFont)
        textFont->getTextSize(line.c_str(), w, h);
    return w;
}

void VntHud::text(GngFont* textFont, float x, float y, const GngVec4f& colour, const std::string& line)
{
    // Logged before the font check, so the log also gets text that cannot be drawn for want of a
    // loaded font.
    if (textLog)
        textLog->push_back({line, x, y, colour, textFont});
    if (!textFont || !textFont->loaded())
        return;
    GngDraw2DTarget& to = target();
    to.setColor(colour);
    to.text(*textFont, x, y, line.c_str());
}

void VntHud::print(float x, float y, const std::string& line)
{
    // Without a font the null pointer still goes on to text, which logs the line and draws
    // nothing.
    GngFont* readoutFont = hasFont ? font.get() : nullptr;
    // A dark copy a pixel lower right keeps the readouts (red by default) readable over
    // light terrain and haze.
    if (readoutFont && readoutFont->loaded()) {
        const float offset = float(scaled(1));
        target().setColor(GngVec4f(0, 0, 0, 0.75f));
        target().text(*readoutFont, x + offset, y - offset, line.c_str());
    }
    text(readoutFont, x, y, hudColor, line);
}

// The frame

void VntHud::draw(VntFlightModule& flight)
{
    // Same test as in drawView, made here first to save building the view when there is nothing to
    // show.
    if (mode == 0 && messages.empty())
        return;
    drawView(VntHudView::fromFlight(flight));
}

void VntHud::drawView(const VntHudView& view)
{
    if (mode == 0 && messages.empty())
        return;
    // The readouts along the top edge stand below the menu bar while it shows.
    const int fullHeight = height;
    // The readout helpers place their top lines from height, so lowering it moves them all: 1080
    // with 24 covered puts them below 1056. It must be restored before the message and banner,
    // which use the full window, and a return added in between would leave the HUD shrunk for
    // later frames.
    height -= view.coveredTop;
    // Tested before the HUD mode, so the free camera's own information replaces the readouts of
    // modes 1 and 2.
    if (view.camera.mode == 3) {
        drawFreeCameraInfo(view);
    } else if (mode == 1) {
        drawReadouts(view);
        if (view.speedToFlyShown)
            drawSpeedToFly(view);
        drawNavigation(view);
        drawControls(view);
        drawWindIndicator(view, -1, -1);
        char line[64];
        std::snprintf(line, sizeof line, "Frame rate: %.2lf fps", view.frameRate);
        print(float(scaled(10)), float(scaled(10)), line);
    } else if (mode == 2) {
        if (view.camera.mode == 7) {
            drawReplayClock(view);
        } else {
            drawStatusBar(view);
            drawWindIndicator(view, -1, 90);
        }
        if (view.camera.mode == 0)
            drawNavigation(view);
    }
    height = fullHeight;
    if (VntTextMessage* front = frontMessage())
        front->drawCentred(width, height, target());
    // Before the banner, and before what the flight screen draws over the HUD.
    target().flush();
    drawBanner(view);
}

std::string VntHud::timeText(uint32_t clockMs)
{
    const uint32_t t = clockMs / 1000;
    char line[32];
    // Hours wrap at 24: 90061000 ms is 25 h 1 min 1 s and prints as "Time: 01:01:01".
    std::snprintf(line, sizeof line, "Time: %02u:%02u:%02u", (t / 3600) % 24, (t / 60) % 60, t % 60);
    return line;
}

std::string VntHud::altitudeText(double altitude, double aboveGround, bool imperial)
{
    // Inputs are in metres; 1000 becomes 3280.84 ft.
    const double k = imperial ? 3.2808399 : 1.0;
    char line[96];
    std::snprintf(line, sizeof line, imperial ? "Alt: %.2lf ft (Gnd: %.2f)" : "Alt: %.2lf m (Gnd: %.2f)",
                  altitude * k, aboveGround * k);
    return line;
}

std::string VntHud::speedText(double trueAirspeed, double groundSpeed, bool imperial)
{
    // Inputs are in m/s: 50 prints as 180.0 km/h or 97.2 kts.
    const double k = imperial ? 1.9438446603753485 : 3.6;
    char line[96];
    std::snprintf(line, sizeof line, imperial ? "TAS: %.1f kts GS: %.1f kts" : "TAS: %.1f km/h GS: %.1f km/h",
                  trueAirspeed * k, groundSpeed * k);
    return line;
}

void VntHud::drawReadouts(const VntHudView& view)
{
    if (!view.hasAircraft)
        return;
    const float x = float(scaled(10));
    const int f = scaled(12);
    // The top row; further rows go down by f. At scale 1 and a height of 1080 the left rows stand
    // at 1068, 1056, 1044 and 1032.
    const int y0 = int(height - 12 * VntWidget::scale());
    char line[96];
    print(x, float(y0), altitudeText(view.altitude, view.heightAboveGround, view.imperial));
    std::snprintf(line, sizeof line, "Lat: %.4f", view.latitude);
    print(x, float(y0 - f), line);
    std::snprintf(line, sizeof line, "Lon: %.4f", view.longitude);
    print(x, float(y0 - 2 * f), line);
    print(x, float(y0 - 3 * f), timeText(view.clockMs));
    const float rightX = float(scaled(10) + 3 * (width / 4));
    print(rightX, float(y0), speedText(view.trueAirspeed, view.groundSpeed, view.imperial));
    // The next free row on the left, counted from 0. The start gate line takes row 4 when shown,
    // and the debug lines then begin at row 5.
    int lines = 4;
    if (view.startGatePending) {
        // The sign is dropped, so the fields never print negative: both 95.4 and -95.4 give
        // "Start: 00:01:35".
        const int d = int(std::abs(view.gateSecondsLeft));
        std::snprintf(line, sizeof line, "Start: %02d:%02d:%02d", d / 3600, (d / 60) % 60, d % 60);
        print(x, float(y0 - 4 * f), line);
        lines = 5;
    }
    if (!view.debugMode)
        return;
    for (size_t i = 0; i < view.debugLeft.size(); ++i)
        print(x, float(y0 - (lines + int(i)) * f), view.debugLeft[i]);
    // Starts at row 2, which leaves one empty row under the speeds.
    for (size_t i = 0; i < view.debugRight.size(); ++i)
        print(rightX, float(y0 - (2 + int(i)) * f), view.debugRight[i]);
    // Stacks upwards from just above the frame rate line that drawView prints at scaled(10).
    for (size_t i = 0; i < view.debugBottom.size(); ++i)
        print(x, float(scaled(22) + int(i) * f), view.debugBottom[i]);
}

void VntHud::drawBanner(const VntHudView& view)
{
    if (!view.tracking)
        return;
    std::vector<BtkRefPtr<GngImage>> banners = view.tracking->getBanners();
    if (banners.empty())
        return;
    if (!bannerTexture)
        bannerTexture = new GngTexture2D(nullptr, 0);
    bannerTime = view.tracking->getBannerTime();
    // Counted down to exactly 0 the timer stops: that too ends the banner.
    if (bannerTimer <= 0) {
        // Steps through the list and starts over at its end: with three banners, index 2 is
        // followed by 0.
        ++bannerIndex;
        if (bannerIndex > int(banners.size()) - 1)
            bannerIndex = 0;
        if (banners[size_t(bannerIndex)])
            bannerTexture->setImage(*banners[size_t(bannerIndex)], 0);
        // Restarts for a null image too, so such an entry passes its time with nothing drawn.
        bannerTimer = bannerTime;
    }
    const GngImage* image = banners[size_t(bannerIndex)].get();
    if (!image)
        return;
    int w = image->getWidth(), h = image->getHeight();
    // Limits the width to two fifths of the window and keeps the proportions: at a width of 1920
    // the limit is 768, so a 1536 x 200 image is drawn 768 x 100.
    const double widest = width / 2.5;
    if (w > widest) {
        const double k = widest / w;
        w = int(w * k);
        h = int(h * k);
    }
    // Fades in over the first 2 s and out over the last 2 s. With a banner time of 10, a timer of
    // 9 gives 0.5, 8 down to 2 gives 1, and 1 gives 0.5 again.
    float alpha = bannerTimer < 2 ? bannerTimer * 0.5f : std::min(1.0f, (bannerTime - bannerTimer) * 0.5f);
    alpha = std::max(0.0f, alpha);
    bannerWidth = w;
    bannerHeight = h;
    bannerAlpha = alpha;
    GngStateManager* manager = GngStateManager::current();
    if (manager) {
        // Paired with popState after the quad; without it the banner's texture would stay applied
        // for later drawing.
        manager->pushState();
        manager->selectUnit(0);
        manager->enableTexMode(GL_TEXTURE_2D, 0);
        manager->applyTexture(bannerTexture.get(), 0);
    }
    vntSetColor(GngVec4f(1, 1, 1, alpha));
    GngGLCalls::begin(GL_QUADS);
    // The quad sits in the upper left corner, with texture row 0 at its lower edge.
    GngGLCalls::texCoord2f(0, 0);
    GngGLCalls::vertex2f(0, float(height - h));
    GngGLCalls::texCoord2f(1, 0);
    GngGLCalls::vertex2f(float(w), float(height - h));
    GngGLCalls::texCoord2f(1, 1);
    GngGLCalls::vertex2f(float(w), float(height));
    GngGLCalls::texCoord2f(0, 1);
    GngGLCalls::vertex2f(0, float(height));
    GngGLCalls::end();
    if (manager)
        manager->popState();
}

void VntHud::drawMapOverlay(VntFlightModule& flight)
{
    const VntHudView view = VntHudView::fromFlight(flight);
    GngStateManager* manager = GngStateManager::current();
    if (manager) {
        manager->pushState();
        manager->apply(*state);
    }
    // The map may be up in any HUD mode, so the mode is not tested here; clock and front message
    // are drawn regardless.
    target().setColor(GngVec4f(1, 1, 1, 1));
    drawReplayClock(view);
    if (VntTextMessage* front = frontMessage())
        front->drawCentred(width, height, target());
    target().flush(); // in the overlay's state
    if (manager)
        manager->popState();
}

void VntHud::drawLoadingScreen(float alpha, float progress, const char* message)
{
    begin();
    GngStateManager* manager = GngStateManager::current();
    if (manager) {
        manager->pushState();
        // Needed for alpha to have an effect, as it lets the screen fade over what lies behind it.
        manager->enable(GL_BLEND);
        manager->applyAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    }
    GngDraw2DTarget& to = target();
    // The plain rectangles are drawn untextured; texturing goes back on before the text, whose
    // fonts are textures.
    to.texturing(false);
    const GngVec4f dark(0.0f, 0.55f, 0.77f, alpha), light(0.81f, 0.92f, 0.97f, alpha);
    const float W = float(width), H = float(height);
    to.setColor(dark);
    drawFilledRect(to, 0, 0, W, H);
    to.setColor(light);
    drawFilledRect(to, 0, 0.4f * H, W, 0.6f * H);
    // A negative progress leaves the bar out, while 0 shows its empty frame.
    if (progress >= 0) {
        const float a = 0.48f * H, d = 0.02f * H + a;
        to.setColor(dark);
        drawRoundedRect(to, 0.5f * W, (d + a) / 2, 0.2f * W, 0.02f * H, 5, 15);
        to.setColor(light);
        // Ten segments of 0.02 W fill the span from 0.4 W to 0.6 W, each cut by a pixel at both
        // ends to leave gaps. Only full tenths count: 0.57 lights five.
        for (int i = 0; i < int(progress * 10); ++i)
            drawFilledRect(to, 0.4f * W + i * 0.02f * W + 1, a * 1.01f, 0.4f * W + (i + 1) * 0.02f * W - 1, d * 0.99f);
    }
    to.texturing(true);
    const std::string line = message ? message : "Loading, please wait...";
    // Half the window less half the text width centres the line; without a font the width is 0 and
    // the line would start at the middle.
    text(largeFont.get(), float(width / 2 - textWidth(largeFont.get(), line) / 2), 0.48f * H + 40, dark, line);
    if (!tipText.empty())
        text(messageFont.get(), float(width / 2 - textWidth(messageFont.get(), tipText) / 2), 0.48f * H - 30,
             dark, tipText);
    to.flush(); // with the loading screen's blending
    if (manager)
        manager->popState();
    end();
}
