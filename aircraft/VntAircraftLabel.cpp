/*
 * Cycles, formats and draws an aircraft's name tag. update() runs a clock that moves to the next
 * enabled page and then has updateText() rebuild the strings from the aircraft, so the values
 * shown stay frozen between two switches. drawPanel() only reads those strings, the fade and the
 * colours, and lays the boxes out in window pixels. draw() is the 3D entry: it projects the
 * label's origin to the window, sets up a pixel projection and calls drawPanel(), which other
 * callers can use directly under a pixel projection of their own.
 */
#include "aircraft/VntAircraftLabel.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "engine/GngDraw2D.h"
#include "engine/GngSceneGL.h"
#include "engine/GngState.h"
#include "engine/GngStateManager.h"
#include "navdata/VntOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double feetPerMetre = 3.2808399;
constexpr double knotsPerMetrePerSecond = 1.9438446603753485;

std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Truncates towards zero instead of rounding: 99.9 prints as 99.
std::string formatInt(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, int(value));
    return text;
}

std::string lastWord(const std::string& name)
{
    // Trailing blanks are skipped first, so "Unknown Pilot " still gives "Pilot"; a name of
    // nothing but blanks gives an empty string.
    const size_t end = name.find_last_not_of(" \t");
    if (end == std::string::npos)
        return {};
    const size_t start = name.find_last_of(" \t", end);
    return name.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// Goes through the state manager when there is one, so that its record of the current colour stays
// in step with GL; otherwise straight to GL.
void setColour(float r, float g, float b, float a)
{
    const float rgba[4] = {r, g, b, a};
    if (GngStateManager* manager = GngStateManager::current())
        manager->setColor(GngVec4f(r, g, b, a));
    else
        GngGLCalls::color4fv(rgba);
}

} // namespace

VntAircraftLabel::VntAircraftLabel(GngScene* scene, GngFont* font) : GngTextLabel(scene, "not set", font)
{
    hAlign = AlignCentre;
    vAlign = AlignCentre;
    // The label needs its own state before setColor() can pass a colour on to it.
    setState(new GngState());
    applyOptions(VntOptions());
}

void VntAircraftLabel::applyOptions(const VntOptions& options)
{
    switchTime = options.l_switch_time;
    const bool enabled[5] = {options.l_ac_3d, options.l_reg_3d, options.l_alt_3d, options.l_speed_3d,
                             options.l_hdg_3d};
    std::copy(enabled, enabled + 5, pageEnabled);
    fading = options.fade_labels;
    imperial = options.units == 1;
    std::copy(options.label_bg_color, options.label_bg_color + 4, background);
}

void VntAircraftLabel::setColor(const float rgba[4])
{
    for (int i = 0; i < 4; ++i)
        colour[i] = rgba[i];
    if (state())
        state()->setColor(GngVec4f(rgba[0], rgba[1], rgba[2], rgba[3]));
}

void VntAircraftLabel::update(double dt, VntAircraft* aircraft)
{
    elapsed += dt;
    if (elapsed < switchTime)
        return;
    if (!fading) {
        elapsed = 0.0;
        nextPage();
        updateText(aircraft);
        return;
    }
    fade = 1.0;
    const double c = (elapsed - switchTime) / fadeTime;
    if (c <= 1.0) {
        fade = 1.0 - c;
        return;
    }
    // The flag makes the page change happen once, at the lowest opacity, although the fade in
    // spans many calls.
    if (!switched) {
        switched = true;
        nextPage();
        updateText(aircraft);
    }
    fade = (elapsed - switchTime - fadeTime) / fadeTime;
    // A long pause ends here too: the fade is capped at 1 and the page has moved by one, however
    // much time went by.
    if (fade >= 1.0) {
        fade = 1.0;
        elapsed = 0.0;
        switched = false;
    }
}

void VntAircraftLabel::nextPage()
{
    // Tries the four other pages in turn, wrapping round: from page 4 the first candidate is 0,
    // and from page 0 with page 1 disabled it takes 2.
    for (int i = 1; i <= 4; ++i) {
        const int p = (page + i) % 5;
        if (pageEnabled[p]) {
            page = p;
            return;
        }
    }
}

void VntAircraftLabel::updateText(VntAircraft* aircraft)
{
    if (!aircraft)
        return;
    std::string title = lastWord(aircraft->pilotName);
    if (title.empty())
        title = "Unknown";
    if (!aircraft->competitionId.empty())
        title += " (" + aircraft->competitionId + ")";
    text = title;
    dirtyBound();

    const double climb = aircraft->varioAverage * (imperial ? knotsPerMetrePerSecond : 1.0);
    // Limited after the unit conversion, so the text keeps the width of "-X.X" for which
    // drawPanel() sizes its box: 6 m/s is 11.7 knots and shows as +9.9.
    climbText = format("%+.1f", std::clamp(climb, -9.9, 9.9));

    switch (page) {
    case 0:
        pageText = aircraft->aircraftType;
        break;
    case 1:
        pageText = aircraft->registration;
        break;
    case 2:
        pageText = imperial ? formatInt("%d ft", aircraft->altitude * feetPerMetre)
                            : formatInt("%d m", aircraft->altitude);
        break;
    case 3:
        pageText = imperial ? formatInt("%d kts", aircraft->indicatedAirspeed * knotsPerMetrePerSecond)
                            : formatInt("%d km/h", aircraft->indicatedAirspeed * 3.6);
        break;
    case 4:
        pageText = formatInt("HDG: %d", aircraft->heading * 180.0 / M_PI);
        break;
    default:
        pageText.clear();
    }
}

void VntAircraftLabel::drawPanel(float x, float y, bool centred)
{
    if (!font)
        return;
    const float scale = flight ? flight->uiScale : 1.0f;
    const int mode = flight ? flight->labelMode : 1;
    const float m = 5.0f * scale;
    float tw = 0, vw = 0, pw = 0, rw = 0, th = 0, h = 0;
    font->getTextSize(text.c_str(), tw, h);
    font->getTextSize(climbText.c_str(), vw, h);
    font->getTextSize(pageText.c_str(), pw, h);
    float lx = 0, ly = 0, ux = 0, uy = 0;
    if (font->mode() == GngFont::Outline && font->getBoundingBox("-X.X", lx, ly, ux, uy)) {
        rw = ux - lx;
        th = uy - ly;
    } else {
        rw = th = vw;
    }
    float measured = th;
    font->getTextSize(pageText.c_str(), pw, measured);
    th = measured;
    const float boxH = th + m;

    const float titleW = tw + m, valueW = rw + m;
    // The row is value box, strip, title box. With valueW 40, m 5, titleW 100 and x 200, halfW is
    // 72.5 and left 172.5: the value box spans 127.5 to 167.5, the strip reaches 172.5 and the
    // title box 272.5.
    const float halfW = (titleW + m + valueW) / 2.0f;
    if (!centred)
        x += halfW;
    const float left = x - halfW + valueW + m;

    GngStateManager* manager = GngStateManager::current();
    // The boxes are untextured; texturing comes back on before the text, whose glyphs need it.
    if (manager) {
        manager->disableTexMode(GL_TEXTURE_2D, 0);
        manager->disable(GL_LIGHTING);
        manager->enable(GL_BLEND);
    }
    setColour(background[0], background[1], background[2], background[3]);
    drawRoundedRect(left + titleW / 2, y, titleW, boxH, m, 7);
    setColour(colour[0], colour[1], colour[2], colour[3]);
    drawRoundedRect(left - m / 2, y, m, boxH + 2 * m, 0.0f, 0);
    setColour(0.0f, 0.0f, 0.0f, 0.8f);
    drawRoundedRect(left - m - valueW / 2, y, valueW, boxH, m, 13);
    if (mode == 1) {
        setColour(background[0], background[1], background[2], background[3] * float(fade));
        // Two box heights up leaves one box height free between the title row and the alternating
        // line.
        drawRoundedRect(x, y + 2 * boxH, pw + m, boxH, m, 255);
    }
    if (manager)
        manager->enableTexMode(GL_TEXTURE_2D, 0);
    setColour(1.0f, 1.0f, 1.0f, 1.0f);
    font->drawText(left + titleW / 2 - tw / 2, y - th / 2, text.c_str());
    font->drawText(left - m - vw - 7.0f * scale, y - th / 2, climbText.c_str());
    if (mode == 1) {
        setColour(1.0f, 1.0f, 1.0f, float(fade));
        font->drawText(x - pw / 2, y + 2 * boxH - th / 2, pageText.c_str());
    }
}

void VntAircraftLabel::draw(GngCamera*, const GngMatrix& modelview)
{
    int viewport[4];
    float x = 0, y = 0;
    // Must return before the first push, so that the matrix stacks stay balanced.
    if (!projectOrigin(modelview.data(), x, y, viewport))
        return;
    // Both matrices are replaced so that one unit is one window pixel, then restored; the matrix
    // mode is left at modelview.
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadIdentity();
    GngGLCalls::ortho2D(0, viewport[2], 0, viewport[3]);
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadIdentity();
    drawPanel(x, y, true);
    GngGLCalls::popMatrix();
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::popMatrix();
    GngGLCalls::matrixMode(GL_MODELVIEW);
}
