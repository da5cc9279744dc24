// The name tag that floats at an aircraft in the 3D view and that the map draws beside its
// symbol: a title box (the pilot's last name and the competition id) beside a dark box
// with the average climb, joined by a strip in the aircraft's colour, and above them, in
// label mode 1, a line that cycles through type, registration, altitude, speed and
// heading, fading out and in between lines when the options ask for it.
#pragma once

#include "engine/GngTextLabel.h"

#include <string>

class VntAircraft;
class VntFlightContext;
class VntOptions;

class VntAircraftLabel : public GngTextLabel
{
public:
    VntAircraftLabel(GngScene* scene, GngFont* font);

    // Switch time, enabled lines, fading, units and background colour from the options.
    void applyOptions(const VntOptions& options);
    void setColor(const float rgba[4]);
    // Advances the alternating line (dt in s of wall-clock time).
    void update(double dt, VntAircraft* aircraft);
    // The next enabled line after the current one; stays when no other is enabled.
    void nextPage();
    void updateText(VntAircraft* aircraft);
    // At window pixel (x, y), y upwards; not centred: x is the panel's left end.
    void drawPanel(float x, float y, bool centred);
    void draw(GngCamera* camera, const GngMatrix& modelview) override;

    float colour[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    double switchTime = 2.0; // s
    double elapsed = 0.0;    // s since the last switch
    double fadeTime = 0.5;   // s of the fade out and of the fade in
    double fade = 1.0;       // opacity of the alternating line
    int page = 0;            // type, registration, altitude, speed, heading
    bool pageEnabled[5] = {true, false, true, true, true};
    bool switched = false;
    bool fading = true;
    bool imperial = false;
    float background[4] = {0.2f, 0.2f, 0.2f, 0.8f};
    std::string climbText;
    std::string pageText;
    const VntFlightContext* flight = nullptr; // label mode and UI scale; none: mode 1, scale 1
};
