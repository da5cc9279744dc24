// Every control input of one aircraft: stick, pedals and trim, flaps with optional notches,
// airbrakes and wheel brakes, gear, canopy and retractable engine, water valve, engine and
// propeller levers and switches, and the variometer settings. Keys, joystick, autopilots,
// received states and replays write it; panels, engines, gear parts, the flight log and the
// instruments read it. The aircraft's controls file sets the key steps and flap notches:
//
//   ailerons_step = 0.05
//   rudder_step = 0.05              # also the pedals' step
//   wheelbrakes_on_airbrakes = true # the last fifth of the airbrake lever brakes
//   flaps_deflections = [ -8 0 8 15 ]  # one line per flap group, one value per notch
//   flaps_deflections = [ -4 0 4 8 ]
//   flaps_positions = [ 0 0.3 0.6 1 ]  # lever per notch; evenly spaced 0..1 when absent
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class BtkCfgFile;

class VntAircraftControls
{
public:
    VntAircraftControls() = default;

    bool open(const std::string& path);
    bool readConfig(BtkCfgFile& file);
    // The settings, on standard error.
    void print() const;

    void extendFlaps();
    void retractFlaps();
    // With notches: the first notch at or above x (limited to 0..1); without: x as it is.
    void setFlaps(double x);
    void nextWaterValve();
    void prevWaterValve();
    void setWaterValve(int32_t index);
    void setMaxWaterValve(int32_t index) { waterValveMax = index; }
    void setAirbrakes(double x);
    void setWheelbrakes(double x);
    // n < 0: no fuel valve (highest index 0); else the valve position.
    void setFuelSelector(int32_t n);
    // The vario volume by 0.1, kept within 0..1.
    void varioVolumeUp();
    void varioVolumeDown();

    // One of the flight screen's control commands (its key-binding name) on this record;
    // press is false on key release. False for names this record does not handle, among
    // them "gear", "canopy" and "eng_retract", which move the aircraft's gear and visuals.
    // Commands that the HUD confirms leave their text in hudMessage.
    bool applyCommand(const std::string& name, bool press, std::string* hudMessage = nullptr);

    bool gearDown = true;        // landing gear extended
    bool engineExtended = false; // retractable engine extended
    bool canopyOpen = false;
    int32_t waterValve = 0;      // water ballast valve index, 0 = closed, up to waterValveMax
    int32_t waterValveMax = 0;   // highest valve index of the water tanks
    double aileron = 0.0;        // -1..1
    double elevator = 0.0;       // -1..1; the effective elevator is elevator + trim, limited
    double rudder = 0.0;         // -1..1, applied; the pilot copies pedals into it
    double pedals = 0.0;         // -1..1, the pilot's pedal input
    double aileronsStep = 0.05;
    double elevatorStep = 0.05;
    double rudderStep = 0.05;    // read from the file, used by no key
    double pedalsStep = 0.05;
    double flaps = 0.0;          // flap lever; with notches the current notch's position
    double airbrakes = 0.0;      // 0..1
    double flapsStep = 0.0;      // without notches
    double airbrakesStep = 0.1;
    bool hasFlapNotches = false;
    int32_t flapNotch = 0;       // 0..flapNotchCount - 1
    int32_t flapNotchCount = 0;  // length of every deflection array
    std::vector<std::vector<double>> flapDeflections; // per flap group, one deflection per notch
    std::vector<double> flapPositions;                // lever per notch, ascending
    double flapsMin = 0.0;       // lever bounds without notches
    double flapsMax = 1.0;
    double wheelbrakes = 0.0;    // 0..1
    double wheelbrakesStep = 0.1;
    bool wheelbrakesOnAirbrakes = false;
    bool parkBrake = false;      // gear parts brake fully while set
    double trim = 0.0;           // -1..1
    double elevatorTrimStep = 0.01;
    float varioVolume = 0.5f;    // 0..1
    float macCready = 0.0f;      // m/s, >= 0
    bool speedCommandMode = false;
    double throttle = 0.0;       // 0..1
    double throttleStep = 0.1;
    double propPitch = 0.0;      // propeller pitch lever, 0..1
    double propPitchStep = 0.1;
    double mixture = 1.0;        // 0..1
    double mixtureStep = 0.1;
    double turbo = 0.0;          // 0..1
    double turboStep = 0.1;
    double propSpeed = 209.43951023931953;     // rad/s (2000 rpm), constant-speed setting
    double propSpeedMin = 104.71975511965977;  // rad/s (1000 rpm)
    double propSpeedMax = 418.87902047863906;  // rad/s (4000 rpm)
    double propSpeedStep = 10.471975511965978; // rad/s (100 rpm)
    double propBrake = 0.0;      // 0..1
    bool propStop = false;
    bool mastExtend = false;     // held
    bool mastRetract = false;    // held
    bool decompression = false;  // held
    bool mirror = false;
    bool mainSwitch = true;
    bool ignition = true;
    bool engineStart = false;    // starter, held
    bool cowlingFlap = false;
    bool carbHeat = false;
    bool fuelPump = true;
    bool fuelPrimer = false;     // held
    int32_t fuelValve = 1;       // 0..fuelValveMax + 1 (all tanks)
    int32_t fuelValveMax = 0;    // highest fuel tank valve index
    int32_t magnetos = 3;        // 0..3

private:
    // Notches whose lever position is known: the shorter of the notch count and the table.
    int32_t usableNotches() const;
    void selectNotch(int32_t notch);
    bool readFlapDeflections(BtkCfgFile& file, char* line, bool& failed);
    bool completeFlapPositions();
};
