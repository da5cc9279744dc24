/*
 * Copies an electric engine's readings and prints them on an off-screen page. preUpdate takes the
 * values and leaves the last ones standing when the engine is of another kind; update waits for
 * the refresh period, loads the fonts on first need and draws what pageTexts returns. pageTexts
 * only formats and places the texts, while drawFitted does the GL work. The mouse handlers match
 * the hit node to a button and print its word.
 */
#include "instruments/VntEDCS.h"

#include "aircraft/VntAircraft.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "engine/GngFont.h"
#include "engine/GngGL2DCalls.h"
#include "engine/GngGLCalls.h"
#include "flight/VntElectricEngine.h"
#include "instruments/VntDigitalScreen.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

std::string format(const char* pattern, double value)
{
    // snprintf cuts a longer result at 63 characters and still terminates it.
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The button nodes of the model and the word each reports.
const char* buttonWord(GngNode* hit)
{
    static const char* const words[] = {"charge", "mode", "plus", "minus", "enter"};
    if (!hit)
        return nullptr;
    // The node for "plus" is named "plus button"; another name gives null, and the mouse handlers
    // then print nothing.
    for (const char* word : words)
        if (hit->name() == std::string(word) + " button")
            return word;
    return nullptr;
}

std::string fontPath()
{
    return Btk::dataDir + "/instruments/lnav.ttf";
}

} // namespace

VntEDCS::VntEDCS(GngScene* scene) : VntInstrument(scene)
{
    name_ = " EDCS";
}

VntEDCS::~VntEDCS() = default;

bool VntEDCS::initialize(const std::string& path, const float pos[3], double width, double height,
                         const float screenPos[3], double screenWidth, double screenHeight)
{
    if (!loadModel(path, pos, width, height) || !VntDigitalScreen::available())
        return false;
    const float white[4] = {1, 1, 1, 1};
    screen_ = addScreen(screenPos, screenWidth, screenHeight, 256, 256, white);
    return true;
}

void VntEDCS::preUpdate(double, VntAircraft* aircraft)
{
    // The cast gives null for an engine of another type as well as for no engine.
    const auto* engine = aircraft ? dynamic_cast<const VntElectricEngine*>(aircraft->engine) : nullptr;
    if (!engine)
        return;
    cellVoltage = engine->cellVoltage;
    batteryVoltage = engine->voltage;
    current = engine->current;
    power = engine->power;
    // The motor drives the propeller directly.
    motorSpeed = engine->propSpeed * 60.0 / (2.0 * M_PI);
    // The engine's charge is scaled for the percent text: 0.85 becomes 85.
    charge = engine->charge * 100.0;
}

std::vector<VntEDCS::Text> VntEDCS::pageTexts() const
{
    // Columns from x 5, 80 and 180, each ending well before the next or the edge.
    constexpr float left = 70, middle = 90, right = 72;
    std::vector<Text> texts;
    // The rows are 32 pixels apart, at y 229, 197, 165 and 133; the literal rows below carry on
    // with 101, 69, 37 and 5.
    for (int i = 0; i < 4; ++i)
        texts.push_back({format("%3.0f", fixedValues[i]), false, 5.0f, 229.0f - 32.0f * i, left});
    texts.push_back({format("%3.0f", batteryVoltage), false, 5, 101, left});
    texts.push_back({format("%3.0f", fixedValue), false, 5, 69, left});
    texts.push_back({"EXT", false, 5, 37, left});
    texts.push_back({"RET", false, 5, 5, left});
    texts.push_back({format("%3.1f kW", power), true, 80, 100, middle});
    texts.push_back({format("%3.0f %%", charge), true, 180, 100, right});
    texts.push_back({format("%3.0f A", current), true, 80, 50, middle});
    texts.push_back({format("%4.0f rpm", motorSpeed), true, 80, 5, middle});
    texts.push_back({format("%.2f V", cellVoltage), true, 180, 5, right});
    return texts;
}

void VntEDCS::drawFitted(GngFont& font, const Text& t)
{
    // Our font runs wider than the page was laid out for: a text longer than its column
    // is narrowed to it rather than run into the next one or off the screen.
    float lowerX = 0, lowerY = 0, upperX = 0, upperY = 0; // the ink, from the text's origin
    // A text whose box can't be had is drawn unscaled. The short circuit keeps upperX out of the
    // test in that case.
    if (!font.getBoundingBox(t.text.c_str(), lowerX, lowerY, upperX, upperY) || upperX <= t.width) {
        font.drawText(t.x, t.y, t.text.c_str());
        return;
    }
    GngGLCalls::pushMatrix();
    GngGLCalls::translatef(t.x, t.y, 0);
    // The translation comes first, so the scaling works about the text's own start and leaves its
    // x in place. An ink edge of 120 in a column of 90 gives a factor of 0.75; the height is
    // unchanged.
    GngGLCalls::scalef(t.width / upperX, 1, 1);
    font.drawText(0, 0, t.text.c_str());
    GngGLCalls::popMatrix();
}

bool VntEDCS::loadFonts()
{
    for (BtkRefPtr<GngFont>* font : {&largeFont_, &smallFont_}) {
        if (*font)
            continue;
        *font = GngFont::getFont(fontPath(), font == &largeFont_ ? 25 : 20, GngFont::Polygon);
        // Clearing the pointer on failure makes the next call try this font again, since the test
        // at the top of the loop skips a font that is already held.
        if (!*font || !(*font)->loaded()) {
            logError() << "VntEDCS: couldn't open font " << fontPath();
            *font = nullptr;
            return false;
        }
    }
    return true;
}

void VntEDCS::update(double dt, VntFlightContext*)
{
    elapsed_ += dt;
    // elapsed_ goes back to 0 only after a page has been drawn, so a failed font or beginDraw is
    // tried again on the next update, not a whole period later.
    if (elapsed_ < refreshPeriod || !screen_)
        return;
    if (!loadFonts() || !screen_->beginDraw())
        return;
    const float black[4] = {0, 0, 0, 1};
    GngGLCalls::color4fv(black);
    for (const Text& t : pageTexts())
        drawFitted(t.large ? *largeFont_ : *smallFont_, t);
    screen_->endDraw();
    elapsed_ = 0.0;
    ++pagesDrawn_;
}

void VntEDCS::mousePress(int, int, int, GngNode* hit)
{
    if (const char* word = buttonWord(hit))
        std::fprintf(stderr, "EDCS: %s button clicked\n", word);
}

void VntEDCS::mouseRelease(int, int, int, GngNode* hit)
{
    if (const char* word = buttonWord(hit))
        std::fprintf(stderr, "EDCS: %s button released\n", word);
}
