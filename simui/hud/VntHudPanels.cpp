// The HUD's panels: controls and engine, replay clock, free-flight camera, status bar,
// navigation, speed to fly and wind.
#include "simui/hud/VntHud.h"

#include "engine/GngDraw2D.h"
#include "engine/GngGL2DCalls.h"
#include "engine/GngStateManager.h"
#include "sim/VntTrackingStatus.h"
#include "simui/widgets/VntGliderIcon.h"
#include "simui/widgets/VntWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Shared by several panels: yellow marks a switch that is on and red one that is off, but red also
// draws the brake letters, the control box and the navigation figures. The alpha of 0.6 lets the
// 3D view show through.
const GngVec4f onColour(1, 1, 0, 0.6f);
const GngVec4f offColour(1, 0, 0, 0.6f);
const GngVec4f green(0, 1, 0, 0.6f);
const GngVec4f waterBlue(0, 0, 1, 0.6f);
const GngVec4f bandBlue(0, 0, 1, 0.5f);
const GngVec4f clockBox(0.3f, 0.3f, 0.3f, 0.8f);
const GngVec4f windArrow(0.8f, 0.8f, 0.4f, 0.6f);
const GngVec4f gliderIcon(0.8f, 0.8f, 0.8f, 0.6f);
const GngVec4f windRing(0.6f, 0.3f, 0.3f, 0.6f);
const GngVec4f white(1, 1, 1, 1);
// Turns m/s into knots: 10 m/s reads 19.4 kts. Speeds held in km/h have to be brought to m/s
// first.
const double knotsPerMs = 1.9438446603753485;

float sc()
{
    return float(VntWidget::scale());
}

// Cuts toward zero to whole pixels, so at a scale of 1.25 scaled(5) is 6 and scaled(-10) is -12.
// Multiples of one scaled step therefore stay evenly spaced.
int scaled(double k)
{
    return int(k * VntWidget::scale());
}

// Saves the state for a panel and restores it at the end of the scope.
struct PanelState
{
    PanelState()
    {
        // The destructor looks the manager up again, so the current manager must not change while
        // a panel draws; otherwise push and pop would not match.
        if (GngStateManager* manager = GngStateManager::current())
            manager->pushState();
    }
    ~PanelState()
    {
        if (GngStateManager* manager = GngStateManager::current())
            manager->popState();
    }
};

void square(GngDraw2DTarget& target, float x, float y, float half, const GngVec4f& colour)
{
    target.setColor(colour);
    drawFilledRect(target, x - half, y - half, x + half, y + half);
}

// Draws in the current colour, so the caller sets the colour and turns texturing off beforehand.
void line(GngDraw2DTarget& target, float x0, float y0, float x1, float y1)
{
    target.begin(GL_LINES);
    target.vertex(x0, y0);
    target.vertex(x1, y1);
    target.end();
}

// The format must take exactly three ints. Hours are not wrapped at 24, and 3725 seconds fill in
// as 1, 2 and 5.
std::string hms(const char* format, int seconds)
{
    char text[96];
    std::snprintf(text, sizeof text, format, seconds / 3600, (seconds / 60) % 60, seconds % 60);
    return text;
}

} // namespace

// Texts

std::string VntHud::clockText(const VntHudReplay& replay, VntTrackingStatus* tracking)
{
    // Seconds of the day in the replay's own time zone: an offset of 2 h and a replay time of
    // 45000 s give 52200, shown as 14:30:00.
    const int t = int(replay.utcOffset * 3600.0 + replay.replayTime);
    char clock[64];
    // Taking off whole days keeps the hour below 24 once the offset or a long replay runs past
    // midnight: 90000 s shows 01:00:00, not 25:00:00.
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d %s", t / 3600 - (t / 86400) * 24, t / 60 - (t / 3600) * 60,
                  t % 60, replay.utcOffset == 0 ? "UTC" : " ");
    std::string result = replay.dateText.empty() ? std::string() : replay.dateText + " ";
    result += clock;
    if (replay.tracked) {
        if (replay.noData)
            result += " (NO DATA)";
        // The tracking status may be null, and then the live note is left out. The delay is cut to
        // whole minutes, so 150 s reads "-2 min".
        if (tracking && tracking->isLive()) {
            char live[32];
            std::snprintf(live, sizeof live, " (Live -%d min)", tracking->getDataDelay() / 60);
            result += live;
        }
    }
    return result;
}

std::string VntHud::dmsText(double degrees, char positive, char negative)
{
    const double a = std::fabs(degrees);
    const int d = int(a);
    const int m = int((a - d) * 60.0);
    // The tiny addend keeps a second that floating point leaves just under a whole number from
    // being cut to the one below. For 47.5 the steps give 47, 30 and 0.
    const int s = int(((a - d) * 60.0 - m) * 60.0 + 1e-9);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d%c", d, m, s, degrees > 0 ? positive : negative);
    return text;
}

std::string VntHud::magnetosText(int magnetos, bool& on)
{
    // Only position 3 or higher counts as on; positions 1 and 2 show their number in the off
    // colour, and 0 or less reads "off".
    on = magnetos >= 3;
    if (magnetos <= 0)
        return "Magnetos: off";
    if (on)
        return "Magnetos: Both";
    return "Magnetos: " + std::to_string(magnetos);
}

std::string VntHud::fuelValveText(int valve, int valveCount, bool& on)
{
    // Yellow needs the valve to reach the count: with a count of 3, position 2 shows its number in
    // red and position 3 reads "All". The first test keeps a closed valve off even when the count
    // is 0.
    on = valve > 0 && valve >= valveCount;
    if (valve <= 0)
        return "Fuel Valve: off";
    if (!on)
        return "Fuel Valve: " + std::to_string(valve);
    return "Fuel Valve: All";
}

double VntHud::deviation(double bearing, double heading)
{
    // One correction by a full turn is enough as long as both angles lie in 0 to 360. Bearing 10
    // with heading 350 gives -340, then 20; a difference of exactly -180 becomes 180.
    double d = bearing - heading;
    if (d > 180)
        d -= 360;
    if (d <= -180)
        d += 360;
    return d;
}

bool VntHud::arrivalHeight(double altitude, double elevation, double distance, double v, double w, double& height)
{
    // Without a polar (no speed to fly or no sink) there is no glide to reckon with.
    if (!(v > 0) || !(w < 0)) {
        // The tests are written negated so that a NaN speed or sink, which fails any comparison,
        // also ends here. The height is still set, so the caller has a defined value.
        height = 0;
        return false;
    }
    // With w negative the last term is the height lost, in still air. At 108 km/h (30 m/s) and -1
    // m/s the ratio is -30, so 15000 m cost 500 m: from 1500 m to a target at 300 m, 700 m remain.
    height = altitude - elevation + distance / (v / 3.6 / w);
    return std::isfinite(height);
}

int VntHud::barLength(double r)
{
    // The sign is dropped here and drawBar takes it from r itself. At scale 1 an r of 0.5 gives 40
    // pixels, and anything beyond 1 stays at 80.
    return int(80 * sc() * std::fabs(std::max(-1.0, std::min(1.0, r))));
}

std::string VntHud::taskStateText(const VntHudView& view, bool navigation) const
{
    // The order of the tests is the order of precedence: the gate countdown hides the other states
    // until less than one second is left, and the start sector comes before a finished task.
    const VntHudTask& task = view.task;
    if (!task.started() && view.startGatePending && view.gateSecondsLeft >= 1)
        return hms(view.regattaStart ? "Race start in %02d:%02d:%02d" : "Start gate closed - opens in %02d:%02d:%02d",
                   int(view.gateSecondsLeft));
    if (task.inStartSector)
        return "In start sector";
    if (task.finished)
        return "Task finished";
    // The status bar asks for this text only while the task has not started, and lists distances
    // and speed after that; the navigation title needs a text for the started task too.
    if (navigation && task.started())
        return "On Task";
    return task.raceStarted ? "Race has started" : "Not started";
}

// Panels

void VntHud::drawControls(const VntHudView& view)
{
    const VntHudControls& c = view.controls;
    if (!view.hasAircraft || !c.present)
        return;
    PanelState saved;
    GngDraw2DTarget& to = target();
    const float s = sc();
    // X is the left edge of the stick box, T its top, A its width and B its height. At scale 1 and
    // a width of 1000 the box spans 920 to 980 across and 20 to 80 up.
    const int A = scaled(60), B = scaled(60), T = scaled(80), X = int(width - 80 * s);
    to.texturing(true);
    const float letterY = T + 5 * s;
    if (c.retractableGear && c.gearDown)
        text(largeFont.get(), float(X), letterY, green, "G");
    // Both brakes share the second letter slot, so a set parking brake hides the wheel brake's
    // letter.
    if (c.parkBrake)
        text(largeFont.get(), float(X + A / 4), letterY, offColour, "P");
    else if (c.wheelBrake > 0)
        text(largeFont.get(), float(X + A / 4), letterY, offColour, "B");
    if (c.waterValve > 0)
        text(largeFont.get(), float(X + 2 * (A / 4)), letterY, waterBlue, "W" + std::to_string(c.waterValve));

    if (c.combustion && view.hasEngine) {
        const VntHudEngine& e = view.engine;
        // Column 0 starts left of the box and its tracks. The steps for columns and rows are
        // negative, so a higher column lies further left and a higher k further down.
        const int x1 = int(X - 15 * s - 4 * (A / 4) - 40 * s);
        const int step = scaled(-100);
        auto row = [&](int column, int k, bool on, const std::string& label) {
            text(smallFont.get(), float(x1 + column * step), float(int(T - 7 * s) + k * scaled(-10)),
                 on ? onColour : offColour, label);
        };
        char buffer[64];
        row(0, 0, e.mainSwitch, "Main Switch");
        row(0, 1, e.ignition, "Ignition");
        row(0, 2, e.fuelPump, "Fuel Pump");
        row(0, 3, e.starter, "Starter");
        bool on = false;
        // The text is made in a statement of its own because it also sets the flag. Inside the
        // call to row the flag could be read before it was set, as C++ does not fix the order of
        // arguments.
        std::string magnetos = magnetosText(e.magnetos, on);
        row(0, 4, on, magnetos);
        std::string valve = fuelValveText(e.fuelValve, e.fuelValveCount, on);
        row(0, 5, on, valve);
        row(1, 0, e.propBrake, "Prop brake");
        row(1, 1, e.propStop, "Prop stop");
        row(1, 2, e.feathering, "Prop feathering");
        row(1, 3, e.decompression, "Decompression");
        std::snprintf(buffer, sizeof buffer, "Engine: %.0f rpm", e.engineRpm);
        row(1, 4, e.running, buffer);
        if (e.debug) {
            std::snprintf(buffer, sizeof buffer, "Prop: %.0f rpm (%.2f)", e.propRpm, e.propPitch);
            row(1, 5, e.running, buffer);
            std::snprintf(buffer, sizeof buffer, "Prop torque: %.0f Nm", e.propTorque);
            row(2, 0, e.running, buffer);
            std::snprintf(buffer, sizeof buffer, "Engine torque: %.0f Nm", e.engineTorque);
            row(2, 1, e.running, buffer);
        }
    }

    to.texturing(false);
    to.setColor(offColour);
    // Line mode turns the filled rectangle into the outline of the stick box. Fill mode has to
    // come back before the marker squares, or they would be hollow.
    to.polygonMode(GL_LINE);
    drawFilledRect(to, float(X), float(T - B), float(X + A), float(T));
    to.polygonMode(GL_FILL);
    // The rudder has a horizontal track of its own, 5 s below the box.
    const float belowY = T - 5 * s - B;
    line(to, float(X), belowY, float(X + A), belowY);
    // The vertical tracks, right to left: airbrake, then flaps, throttle, mixture, pitch.
    struct Track
    {
        bool shown;
        float y;
        GngVec4f colour;
    };
    // Airbrakes and flaps run from the top down as they open, while throttle, mixture and pitch
    // run from the bottom up. The order of the entries sets the place of each track, so a new one
    // shifts those after it.
    const Track tracks[] = {
        {true, float(T - B * c.airbrakes), GngVec4f(0, 0, 1, 1)},
        {c.hasFlaps, float(T - B * c.flaps), GngVec4f(0.7f, 0.7f, 0.7f, 1)},
        {c.hasEngine, float((T - B) + B * c.throttle), GngVec4f(0, 0, 0, 1)},
        {c.combustion, float((T - B) + B * c.mixture), GngVec4f(1, 0, 0, 1)},
        {c.combustion, float((T - B) + B * c.propPitch), GngVec4f(1, 1, 0, 1)},
    };
    // Counting only the shown tracks closes the gaps of missing ones: without flaps, the throttle
    // takes the second place from the box.
    int shownTracks = 0;
    for (const Track& track : tracks) {
        if (!track.shown)
            continue;
        ++shownTracks;
        const float x = float(X - shownTracks * scaled(5));
        to.setColor(offColour);
        line(to, x, float(T), x, float(T - B));
    }
    const float half = float(scaled(2));
    // Full deflection puts the square's centre on the edge of the box: aileron 1 on the right
    // edge, elevator 1 on the bottom one.
    square(to, float(X + A / 2 + c.aileron * 0.5 * A), float(T - B / 2 - c.elevator * 0.5 * B), half, white);
    to.setColor(white);
    const float rudderX = float(X + A / 2 + c.rudder * 0.5 * A);
    drawFilledRect(to, rudderX - half, (T - B) - 7 * s, rudderX + half, (T - B) - 3 * s);
    // A second pass draws the marks after the lines so that they lie on top. It must skip and
    // count exactly like the first, or marks would land on the wrong tracks.
    shownTracks = 0;
    for (const Track& track : tracks) {
        if (!track.shown)
            continue;
        ++shownTracks;
        square(to, float(X - shownTracks * scaled(5)), track.y, half, track.colour);
    }
}

void VntHud::drawReplayClock(const VntHudView& view)
{
    if (!view.replay.present)
        return;
    const float s = sc();
    const std::string line = clockText(view.replay, view.tracking);
    // The line is measured first because box and text are both placed from the right edge by its
    // width; without a large font the size stays 0.
    float w = 0, h = 0;
    if (largeFont)
        largeFont->getTextSize(line.c_str(), w, h);
    GngDraw2DTarget& to = target();
    to.setColor(clockBox);
    to.texturing(false);
    drawRoundedRect(to, width - w * 0.5f - 15 * s, height - 20 * s + h * 0.5f, w + 5 * s, 15 * s, 5 * s, 15);
    to.texturing(true);
    text(largeFont.get(), width - w - 10 * s, height - 20 * s, white, line);
}

void VntHud::drawFreeCameraInfo(const VntHudView& view)
{
    PanelState saved;
    GngDraw2DTarget& to = target();
    const float s = sc();
    to.texturing(false);
    to.setColor(bandBlue);
    drawFilledRect(to, 0, 0, float(width), 100 * s);
    to.texturing(true);
    // The position lines form a column that starts two thirds across the screen, each 20 s below
    // the last.
    const float x = float((2 * width) / 3);
    text(largeFont.get(), 10 * s, 70 * s, white, "Free Flight Camera");
    text(largeFont.get(), x, 70 * s, white, "Latitude: " + dmsText(view.camera.latitude, 'N', 'S'));
    text(largeFont.get(), x, 50 * s, white, "Longitude: " + dmsText(view.camera.longitude, 'E', 'W'));
    char buffer[96];
    // The altitude is cut to whole metres, while the height over the ground keeps centimetres for
    // work close to the surface.
    std::snprintf(buffer, sizeof buffer, "Altitude: %d m (Ground: %.2f m)", int(view.camera.altitude),
                  view.camera.altitude - view.cameraGround);
    text(largeFont.get(), x, 30 * s, white, buffer);
    std::snprintf(buffer, sizeof buffer, "Heading: %d", int(view.camera.heading));
    text(largeFont.get(), x, 10 * s, white, buffer);
}

void VntHud::drawStatusBar(const VntHudView& view)
{
    // The band is drawn even without an aircraft; names, task and readouts then stay out.
    PanelState saved;
    GngDraw2DTarget& to = target();
    const float s = sc();
    to.texturing(false);
    to.setColor(bandBlue);
    drawFilledRect(to, 0, 0, float(width), 30 * s);
    if (view.hasAircraft) {
        // The tab above the band is sized from the measured name. An empty competition id also
        // drops the separator, so the pilot's name stands alone.
        const std::string name =
            (view.competitionId.empty() ? std::string() : view.competitionId + " - ") + view.pilotName;
        const int w = textWidth(messageFont.get(), name);
        drawRoundedRect(to, (w + 20 * s) / 2, 30 * s + 5 * s, w + 20 * s, 10 * s, 20 * s, 1 | 2);
        to.texturing(true);
        text(messageFont.get(), float(scaled(10)), float(scaled(10) + scaled(30)), white, name);

        if (view.task.present) {
            // The texts are collected first and laid out afterwards, each starting where the
            // measured width of the one before ends, plus a gap. A part that is left out leaves no
            // hole.
            std::vector<std::string> parts;
            const VntHudTask& task = view.task;
            char buffer[128];
            if (!task.started()) {
                parts.push_back(taskStateText(view, false));
            } else {
                // A finished task has no next point to show but keeps its distance and average.
                if (!task.finished) {
                    std::snprintf(buffer, sizeof buffer, "WP: %s (%.1f km)", task.pointName.c_str(),
                                  task.pointDistance / 1000.0);
                    parts.push_back(buffer);
                }
                std::snprintf(buffer, sizeof buffer, "Flown: %.01f km", task.flownDistance / 1000.0);
                parts.push_back(buffer);
                // The negated test also sends NaN to "N/A". The average is held in km/h, so for
                // knots it goes through m/s: 100 km/h is 27.8 m/s, or 54.0 kts.
                if (!(task.averageSpeed > 0))
                    std::snprintf(buffer, sizeof buffer, "Avg: N/A");
                else if (view.imperial)
                    std::snprintf(buffer, sizeof buffer, "Avg: %.01f kts", task.averageSpeed * 0.2777778 * knotsPerMs);
                else
                    std::snprintf(buffer, sizeof buffer, "Avg: %.01f km/h", task.averageSpeed);
                parts.push_back(buffer);
            }
            float x = float(scaled(10));
            for (const std::string& part : parts) {
                text(messageFont.get(), x, 10 * s, white, part);
                x += textWidth(messageFont.get(), part) + scaled(10);
            }
        }
        char buffer[160];
        // The view holds metres and m/s, and only the text is converted: 30 m/s reads 108.0 km/h
        // or 58.3 kts, and 1000 m reads 3280 ft because the fraction is cut.
        if (view.imperial)
            std::snprintf(buffer, sizeof buffer, "Speed: %.01f kts  Alt: %d ft  Vario: %.01f kts  Int: %.01f kts",
                          view.groundSpeed * knotsPerMs, int(view.altitude * 3.2808399), view.vario * knotsPerMs,
                          view.averageVario * knotsPerMs);
        else
            std::snprintf(buffer, sizeof buffer, "Speed: %.01f km/h  Alt: %d m  Vario: %.01f m/s  Int: %.01f m/s",
                          view.groundSpeed * 3.6, int(view.altitude), view.vario, view.averageVario);
        // Measured and set from the right edge, so the line grows to the left, toward the task
        // texts.
        text(messageFont.get(), float(width - textWidth(messageFont.get(), buffer) - scaled(10)), 10 * s, white,
             buffer);
    }
    // Called outside the aircraft block, as the clock checks for itself whether a replay is
    // present.
    drawReplayClock(view);
}

// The origin is the bar's zero point along its own axis and across is its near edge on the other
// one: x and y for a horizontal bar, y and x for a vertical one. The sign of r picks the side it
// grows to.
void VntHud::drawBar(float origin, float across, double r, bool vertical)
{
    // Segments of 8 s with gaps of 2 s from 4 s out to the bar's length, green to red.
    GngDraw2DTarget& to = target();
    const float s = sc();
    const int L = barLength(r);
    const float sign = r < 0 ? -1.0f : 1.0f;
    const float thickness = float(scaled(10));
    // At scale 1 an r of 0.5 gives a length of 40 and the segments 4-12, 14-22, 24-32 and 34-40,
    // the last one cut short. A length of 4 or less draws nothing, which leaves a small dead zone
    // around zero.
    int m = scaled(4);
    while (m < L) {
        const int e = std::min(int(8 * s + m), L);
        // The share of the full length, not of this bar's, so pure red appears only at full
        // deflection. Each segment starts green and blends to its own end colour, which is why the
        // colour changes between the vertex pairs.
        const float u = float(e / (80 * s));
        const float a = origin + sign * m, b = origin + sign * e;
        to.begin(GL_QUADS);
        to.setColor(green);
        if (vertical) {
            to.vertex(across, a);
            to.vertex(across + thickness, a);
            to.setColor(GngVec4f(u, 1 - u, 0, 0.6f));
            to.vertex(across + thickness, b);
            to.vertex(across, b);
        } else {
            to.vertex(a, across);
            to.vertex(a, across + thickness);
            to.setColor(GngVec4f(u, 1 - u, 0, 0.6f));
            to.vertex(b, across + thickness);
            to.vertex(b, across);
        }
        to.end();
        m = int(2 * s + e);
    }
}

void VntHud::drawNavigation(const VntHudView& view)
{
    // This local hides the inherited target(), so the drawing target below has to be fetched with
    // the class name in front.
    const VntHudTarget& target = view.target;
    if (!view.hasAircraft || target.kind == VntHudTarget::none)
        return;
    PanelState saved;
    const float s = sc();
    const int c = width / 2;
    const int a = int(height - 50 * s);
    GngDraw2DTarget& to = GngOverlay::target();
    to.texturing(true);
    GngFont* overlayFont = hasFont ? font.get() : nullptr;
    auto centred = [&](GngFont* textFont, float y, const GngVec4f& colour, const std::string& line) {
        text(textFont, float(c - textWidth(textFont, line) / 2), y, colour, line);
    };
    const std::string title =
        target.kind == VntHudTarget::waypoint ? std::string("Navigate To") : taskStateText(view, true);
    centred(overlayFont, a + 30 * s, hudColor, title);
    // A finished task shows its summary in place of bearing, distance and bar. The early return is
    // covered by PanelState, which restores the state there too.
    if (target.kind == VntHudTarget::task && view.task.finished) {
        char buffer[128];
        const int t = int(view.task.taskTime);
        std::snprintf(buffer, sizeof buffer, "Time: %02d:%02d:%02d, avg speed = %.1lf km/h, dist = %.1lf", t / 3600,
                      (t / 60) % 60, t % 60, view.task.averageSpeed, view.task.flownDistance / 1000.0);
        centred(overlayFont, a + 16 * s, hudColor, buffer);
        return;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d", int(target.bearing));
    const int w = textWidth(largeFont.get(), buffer);
    text(largeFont.get(), float(c - w / 2), a - 20 * s, offColour, buffer);
    // A small letter o, raised beside the large figures, serves as the degree sign.
    text(overlayFont, c + w / 2 + 5 * s, a - 10 * s, offColour, "o");
    std::snprintf(buffer, sizeof buffer, "%.01f km", target.distance / 1000.0);
    text(largeFont.get(), c + 40 * s, a - 20 * s, offColour, buffer);
    centred(overlayFont, a + 16 * s, offColour, "WP: " + target.name);

    // The bar is full at 60 degrees off course. Heading 350 and bearing 20 differ by 30, so r is
    // 0.5 and the bar reaches to the right, the side to turn to.
    const double r = std::max(-1.0, std::min(1.0, deviation(target.bearing, view.heading) / 60.0));
    to.texturing(false);
    to.setColor(green);
    // The centre mark stands even when the nose is on the bearing and the bar is empty.
    drawFilledRect(to, float(c - scaled(2)), float(a - scaled(2)), float(c + scaled(2)), a + 12 * s);
    drawBar(float(c), float(a), r, false);
}

void VntHud::drawSpeedToFly(const VntHudView& view)
{
    if (!view.hasAircraft)
        return;
    PanelState saved;
    const float s = sc();
    const int g = height / 2;
    const int x0 = scaled(10), x1 = x0 + scaled(10);
    GngDraw2DTarget& to = target();
    to.texturing(true);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.01f", view.macCready);
    text(largeFont.get(), x1 + 6 * s, g - 6 * s, green, buffer);
    double arrival = 0;
    // The arrival height appears only with a target and a usable polar; the MacCready value above
    // it is shown either way.
    if (view.target.kind != VntHudTarget::none &&
        arrivalHeight(view.altitude, view.target.elevation, view.target.distance, view.speedToFly,
                      view.sinkAtSpeedToFly, arrival)) {
        // Keeps the figure to four digits and a sign, since a very flat glide angle can give a
        // huge but finite number.
        arrival = std::max(-9999.0, std::min(9999.0, arrival));
        std::snprintf(buffer, sizeof buffer, "%.0f m", arrival);
        text(largeFont.get(), x1 + 6 * s, g - 26 * s, green, buffer);
    }
    // Full deflection is 50 km/h. The airspeed comes in m/s and the speed to fly in km/h: 40 m/s
    // is 144 km/h, so against 119 the bar goes up by half. Up means flying too fast.
    const double e =
        std::max(-1.0, std::min(1.0, (view.trueAirspeed * 3.6 - view.speedToFlyAirMass) / 50.0));
    to.texturing(false);
    to.setColor(green);
    drawFilledRect(to, float(x0 - scaled(2)), float(g - scaled(2)), x0 + 12 * s, float(g + scaled(2)));
    drawBar(float(g), float(x0), e, true);
}

void VntHud::drawWindIndicator(const VntHudView& view, float x, float y)
{
    if (!view.hasAircraft)
        return;
    PanelState saved;
    const float s = sc();
    // The ring's radius is 35 s, so its rim keeps 20 s from the right edge.
    if (x < 0)
        x = width - 35 * s - 20 * s;
    if (y < 0)
        y = 150 * s;
    // An angle clockwise from the top of the ring. The half turn puts the arrow on the side the
    // wind comes from: a wind vector pointing north gives pi, so the arrow sits at the bottom and
    // points up to the centre.
    double phi = M_PI + std::atan2(view.windEast, view.windNorth);
    float iconHeading = 0;
    // In camera mode 0 the ring is nose up: the arrow turns by the heading and the icon stays
    // upright. In other modes north is up and the icon turns instead. The whole turn taken off the
    // heading does not affect sine and cosine.
    if (view.camera.mode == 0) {
        double heading = view.heading > 180 ? view.heading - 360 : view.heading;
        phi -= heading * M_PI / 180.0;
    } else {
        phi = std::fmod(phi, 2 * M_PI);
        iconHeading = float(view.heading);
    }
    // The arrow and the icon are drawn straight to GL in frames of their own.
    GngDraw2DTarget& to = target();
    // Queued shapes must reach GL before the direct calls, or they would come out later, over the
    // arrow and under changed state.
    to.flush();
    vntTexturing(false);
    GngGLCalls::pushMatrix();
    GngGLCalls::translatef(float(x + std::sin(phi) * 30 * s), float(y + std::cos(phi) * 30 * s), 0);
    // GL turns counterclockwise in degrees and phi runs clockwise in radians, hence the minus
    // sign. The triangle's tip points down in its own frame, so after the turn it points at the
    // centre from wherever the arrow sits.
    GngGLCalls::rotatef(float(-phi * 180.0 / M_PI), 0, 0, 1);
    vntSetColor(windArrow);
    GngGLCalls::begin(GL_TRIANGLES);
    GngGLCalls::vertex2f(5 * s, -1);
    GngGLCalls::vertex2f(-5 * s, -1);
    GngGLCalls::vertex2f(0, -1 - 10 * s);
    GngGLCalls::end();
    GngGLCalls::popMatrix();
    vntSetColor(gliderIcon);
    drawGliderIcon(x, y, 28 * s, 28 * s, iconHeading);
    to.setColor(windRing);
    to.texturing(false);
    drawRing(to, x, y, 35 * s, 5 * s, scaled(36));
}
