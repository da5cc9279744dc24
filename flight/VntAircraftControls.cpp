/*
 * Holds the pilot's control positions, reads their step sizes and flap notches from a file, and
 * changes them by named commands. readConfig builds the notch tables, and selectNotch uses them to
 * keep the flaps on a notch; without notches the flaps move by a step. applyCommand looks a
 * command's name up in tables of actions, which step a value within limits, flip a switch or call
 * one of the other methods. When the wheel brakes are coupled to the airbrakes, setAirbrakes sets
 * both and setWheelbrakes does nothing.
 */
#include "flight/VntAircraftControls.h"

#include "base/BtkCfgFile.h"
#include "base/BtkLogger.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <sstream>
#include <unordered_map>

namespace {

double limited(double value, double low, double high) { return std::min(std::max(value, low), high); }

void stepLimited(double& value, double delta, double low, double high) { value = limited(value + delta, low, high); }

double coupledWheelbrake(double airbrakes) { return airbrakes < 0.8 ? 0.0 : std::min((airbrakes - 0.8) * 5.0, 1.0); }

} // namespace

bool VntAircraftControls::open(const std::string& path)
{
    BtkCfgFile file(path);
    if (file.fail()) {
        logPrintf(LOG_ERROR, "VntAircraftControls: couldn't open config file!");
        return false;
    }
    return readConfig(file);
}

bool VntAircraftControls::readConfig(BtkCfgFile& file)
{
    logPrintf(LOG_DEBUG, "VntAircraftControls: reading config file!");
    struct DoubleKey
    {
        const char* key;
        double* field;
    };
    const DoubleKey stepKeys[] = {
        {"ailerons_step", &aileronsStep}, {"elevator_step", &elevatorStep},
        {"elevator_trim_step", &elevatorTrimStep}, {"rudder_step", &rudderStep},
        {"pedals_step", &pedalsStep}, {"flaps_step", &flapsStep},
        {"airbrakes_step", &airbrakesStep}, {"wheelbrakes_step", &wheelbrakesStep},
    };
    const DoubleKey engineKeys[] = {{"throttle_step", &throttleStep}, {"prop_pitch_step", &propPitchStep}};
    // Returns the matching entry and not just a flag, so that the caller can see which field was
    // set.
    auto takeDouble = [](const char* text, const DoubleKey* begin, const DoubleKey* end) {
        for (const DoubleKey* entry = begin; entry != end; ++entry)
            if (BtkCfgFile::getDouble(text, entry->key, *entry->field))
                return entry;
        return static_cast<const DoubleKey*>(nullptr);
    };

    char line[512];
    while (file.getLine(line, sizeof line)) {
        if (const DoubleKey* taken = takeDouble(line, std::begin(stepKeys), std::end(stepKeys))) {
            // The rudder commands move the pedals by pedalsStep, so rudder_step has to set it too.
            // Of a rudder_step and a pedals_step line, the later one decides.
            if (taken->field == &rudderStep)
                pedalsStep = rudderStep;
            continue;
        }
        if (BtkCfgFile::getBool(line, "wheelbrakes_on_airbrakes", wheelbrakesOnAirbrakes) ||
            takeDouble(line, std::begin(engineKeys), std::end(engineKeys)))
            continue;
        bool failed = false;
        if (!readFlapDeflections(file, line, failed) && file.getDoubleArray(line, "flaps_positions", flapPositions))
            continue;
        // Runs after each line not taken above, so evenly spaced positions are made as soon as the
        // first deflection line is read without positions before it. A single deflection therefore
        // needs its flaps_positions line first.
        if (failed || !completeFlapPositions())
            return false;
    }
    print();
    return true;
}

// False when the line is not a deflection line; failed when it breaks the notch count.
bool VntAircraftControls::readFlapDeflections(BtkCfgFile& file, char* line, bool& failed)
{
    std::vector<double> deflections;
    if (!file.getDoubleArray(line, "flaps_deflections", deflections))
        return false;
    // An empty list is logged and skipped; it does not set failed, so reading goes on.
    if (deflections.empty()) {
        logPrintf(LOG_ERROR, "VntAircraftControls: flaps positions definition error (forgot something?)");
        return true;
    }
    // The first line fixes the notch count. After a line of 4 deflections, a line of 3 fails the
    // whole file.
    if (!flapDeflections.empty() && static_cast<int32_t>(deflections.size()) != flapNotchCount) {
        logPrintf(LOG_ERROR, "Flap deflection array size mismatch");
        failed = true;
        return true;
    }
    // Each accepted line adds one row, with one deflection for each notch.
    flapDeflections.push_back(deflections);
    flapNotchCount = static_cast<int32_t>(deflections.size());
    hasFlapNotches = true;
    return true;
}

// Generates evenly spaced notch positions when the file gave none.
bool VntAircraftControls::completeFlapPositions()
{
    if (!hasFlapNotches)
        return true;
    logDebug() << "We have flaps";
    size_t n = flapDeflections.front().size();
    if (flapPositions.empty()) {
        if (n == 1) {
            logPrintf(LOG_ERROR, "Must have more than one flap deflection defined");
            return false;
        }
        logDebug() << "Auto generate flaps positions, size = " << n;
        for (size_t i = 0; i < n; ++i) {
            // Spreads the notches from 0 to 1, so 4 deflections give 0, 1/3, 2/3 and 1. The
            // divisor n - 1 would be zero for a single deflection, which was refused above.
            flapPositions.push_back(static_cast<double>(i) / static_cast<double>(n - 1));
            logDebug() << "i = " << i << " size = " << n << " i/size = " << i / n
                       << " flaps_positions_[i] = " << flapPositions.back();
        }
    } else if (flapPositions.size() != n) {
        // A mismatch is logged without failing the file; usableNotches then limits the choice to
        // the shorter of the two lists.
        logPrintf(LOG_ERROR, "Flap position array size mismatch");
    }
    return true;
}

// The control table goes to the log's debug level, one entry: a trace for the aircraft's
// developer, not for the pilot's console.
void VntAircraftControls::print() const
{
    std::ostringstream out;
    out << "VntAircraftControls:\n" << std::string(20, '=') << "\n"
        << "ailerons_step.......: " << aileronsStep << "\n"
        << "elevator_step.......: " << elevatorStep << "\n"
        << "elevator_trim_step..: " << elevatorTrimStep << "\n"
        << "pedals_step.........: " << pedalsStep << "\n"
        << "flaps_step..........: " << flapsStep << "\n"
        << "airbrakes_step......: " << airbrakesStep << "\n"
        << "wheelbrakes_step....: " << wheelbrakesStep << "\n"
        << "throttle_step.......: " << throttleStep << "\n"
        << "wheelbrakes coupled with airbrakes:" << (wheelbrakesOnAirbrakes ? 1 : 0) << "\n";
    for (size_t i = 0; i < flapDeflections.size(); ++i) {
        out << "Flap deflection " << i << ": \n";
        for (double value : flapDeflections[i])
            out << " " << value;
        out << "\n";
    }
    out << "Flap positions:\n";
    for (double value : flapPositions)
        out << " " << value;
    logDebug() << out.str();
}

// Keeps a notch index inside flapPositions: 5 deflections with 3 positions leave 3 usable notches,
// 0 to 2.
int32_t VntAircraftControls::usableNotches() const
{
    return std::min(flapNotchCount, static_cast<int32_t>(flapPositions.size()));
}

// Sets flapNotch and flaps together so that they agree. A step past either end stays on the end
// notch, and without a usable notch nothing changes.
void VntAircraftControls::selectNotch(int32_t notch)
{
    int32_t usable = usableNotches();
    if (usable <= 0)
        return;
    flapNotch = std::min(std::max(notch, 0), usable - 1);
    flaps = flapPositions[static_cast<size_t>(flapNotch)];
}

void VntAircraftControls::extendFlaps()
{
    if (hasFlapNotches)
        selectNotch(flapNotch + 1);
    else
        flaps = std::min(flaps + flapsStep, flapsMax);
}

void VntAircraftControls::retractFlaps()
{
    if (hasFlapNotches)
        selectNotch(flapNotch - 1);
    else
        flaps = std::max(flaps - flapsStep, flapsMin);
}

void VntAircraftControls::setFlaps(double x)
{
    if (!hasFlapNotches) {
        flaps = x;
        return;
    }
    double v = limited(x, 0.0, 1.0);
    int32_t usable = usableNotches();
    int32_t notch = 0;
    // Finds the first notch at or above v, or else the last one, which relies on ascending
    // positions. With 0, 0.5 and 1, both 0.3 and 0.5 select notch 1, and 0.6 selects notch 2.
    while (notch < usable - 1 && flapPositions[static_cast<size_t>(notch)] < v)
        ++notch;
    selectNotch(notch);
}

// Wraps round after the last setting: with waterValveMax at 2, repeated calls run 0, 1, 2, 0.
void VntAircraftControls::nextWaterValve()
{
    waterValve = waterValve + 1 > waterValveMax ? 0 : waterValve + 1;
}

// The same cycle backwards, so closing from 0 goes to waterValveMax.
void VntAircraftControls::prevWaterValve()
{
    waterValve = waterValve - 1 < 0 ? waterValveMax : waterValve - 1;
}

// Unlike the two stepping methods this limits the index and does not wrap: -1 gives 0.
void VntAircraftControls::setWaterValve(int32_t index)
{
    waterValve = std::min(std::max(index, 0), waterValveMax);
}

// While coupled, the wheel brakes are worked out again on each airbrake change, so pulling the
// airbrakes back below 0.8 releases them.
void VntAircraftControls::setAirbrakes(double x)
{
    airbrakes = limited(x, 0.0, 1.0);
    if (wheelbrakesOnAirbrakes)
        wheelbrakes = coupledWheelbrake(airbrakes);
}

// While coupled, a direct setting is dropped here, so that it cannot contradict the airbrakes.
void VntAircraftControls::setWheelbrakes(double x)
{
    if (!wheelbrakesOnAirbrakes)
        wheelbrakes = limited(x, 0.0, 1.0);
}

void VntAircraftControls::setFuelSelector(int32_t n)
{
    if (n < 0)
        fuelValveMax = 0;
    else
        fuelValve = n;
}

// Returns true for each name it knows, even when a release changes nothing, and false only for an
// unknown name. press is true when the key goes down and false when it comes up. hudMessage may be
// null.
bool VntAircraftControls::applyCommand(const std::string& name, bool press, std::string* hudMessage)
{
    using Action = std::function<void(VntAircraftControls&)>;
    // Pointers to members name the field without naming an object, so one table can serve all
    // instances; the object is passed in when the action runs.
    auto toggle = [](bool VntAircraftControls::*flag) {
        return Action([flag](VntAircraftControls& c) { c.*flag = !(c.*flag); });
    };
    auto step = [](double VntAircraftControls::*value, double VntAircraftControls::*stepSize, double sign,
                   double low, double high) {
        return Action([=](VntAircraftControls& c) { stepLimited(c.*value, sign * (c.*stepSize), low, high); });
    };
    // The propeller speed limits are members, so they are read when the command runs; the table is
    // built once and could not hold them as constants.
    auto stepToBounds = [](double VntAircraftControls::*value, double VntAircraftControls::*stepSize, double sign) {
        return Action([=](VntAircraftControls& c) {
            stepLimited(c.*value, sign * (c.*stepSize), c.propSpeedMin, c.propSpeedMax);
        });
    };
    auto changeElevator = [](double sign) {
        return Action([sign](VntAircraftControls& c) {
            c.elevator += sign * c.elevatorStep;
            if (c.elevator + c.trim > 1.0)
                c.elevator = 1.0;
            else if (c.elevator + c.trim < -1.0)
                c.elevator = -1.0;
        });
    };
    // With toFuelMax the upper limit is fuelValveMax + 1, read when the command runs, and high is
    // ignored. Otherwise high is the limit, as with the magnetos, which stay within 0 to 3.
    auto changeInt = [](int32_t VntAircraftControls::*value, int32_t delta, int32_t low, bool toFuelMax, int32_t high) {
        return Action([=](VntAircraftControls& c) {
            int32_t top = toFuelMax ? c.fuelValveMax + 1 : high;
            c.*value = std::min(std::max(c.*value + delta, low), top);
        });
    };
    // Built on the first call and shared by all instances, so an action must work only on the
    // object it is given and must not capture this. These actions run on a press and ignore the
    // release.
    static const std::unordered_map<std::string, Action> pressActions = {
        {"left_aileron", step(&VntAircraftControls::aileron, &VntAircraftControls::aileronsStep, -1, -1, 1)},
        {"right_aileron", step(&VntAircraftControls::aileron, &VntAircraftControls::aileronsStep, 1, -1, 1)},
        {"elevator_up", changeElevator(1)},
        {"elevator_down", changeElevator(-1)},
        {"center_stick", [](VntAircraftControls& c) { c.aileron = c.elevator = 0.0; }},
        {"left_rudder", step(&VntAircraftControls::pedals, &VntAircraftControls::pedalsStep, -1, -1, 1)},
        {"right_rudder", step(&VntAircraftControls::pedals, &VntAircraftControls::pedalsStep, 1, -1, 1)},
        {"center_rudder", [](VntAircraftControls& c) { c.pedals = 0.0; }},
        {"trim_up", step(&VntAircraftControls::trim, &VntAircraftControls::elevatorTrimStep, 1, -1, 1)},
        {"trim_down", step(&VntAircraftControls::trim, &VntAircraftControls::elevatorTrimStep, -1, -1, 1)},
        {"extend_airbrakes", [](VntAircraftControls& c) { c.setAirbrakes(c.airbrakes + c.airbrakesStep); }},
        {"retract_airbrakes", [](VntAircraftControls& c) { c.setAirbrakes(c.airbrakes - c.airbrakesStep); }},
        {"parkbrake", toggle(&VntAircraftControls::parkBrake)},
        {"extend_flaps", [](VntAircraftControls& c) { c.extendFlaps(); }},
        {"retract_flaps", [](VntAircraftControls& c) { c.retractFlaps(); }},
        {"drop_water", [](VntAircraftControls& c) { c.nextWaterValve(); }},
        {"close_water", [](VntAircraftControls& c) { c.prevWaterValve(); }},
        {"inc_throttle", step(&VntAircraftControls::throttle, &VntAircraftControls::throttleStep, 1, 0, 1)},
        {"dec_throttle", step(&VntAircraftControls::throttle, &VntAircraftControls::throttleStep, -1, 0, 1)},
        {"inc_prop_pitch", step(&VntAircraftControls::propPitch, &VntAircraftControls::propPitchStep, 1, 0, 1)},
        {"dec_prop_pitch", step(&VntAircraftControls::propPitch, &VntAircraftControls::propPitchStep, -1, 0, 1)},
        {"inc_prop_speed", stepToBounds(&VntAircraftControls::propSpeed, &VntAircraftControls::propSpeedStep, 1)},
        {"dec_prop_speed", stepToBounds(&VntAircraftControls::propSpeed, &VntAircraftControls::propSpeedStep, -1)},
        {"prop_brake", [](VntAircraftControls& c) { c.propBrake = c.propBrake > 0.0 ? 0.0 : 1.0; }},
        {"prop_stop", toggle(&VntAircraftControls::propStop)},
        {"mirror", toggle(&VntAircraftControls::mirror)},
        {"main_switch", toggle(&VntAircraftControls::mainSwitch)},
        {"ignition", toggle(&VntAircraftControls::ignition)},
        {"cowling_flap", toggle(&VntAircraftControls::cowlingFlap)},
        {"carb_heat", toggle(&VntAircraftControls::carbHeat)},
        {"fuel_pump", toggle(&VntAircraftControls::fuelPump)},
        {"inc_engine_mixture", step(&VntAircraftControls::mixture, &VntAircraftControls::mixtureStep, 1, 0, 1)},
        {"dec_engine_mixture", step(&VntAircraftControls::mixture, &VntAircraftControls::mixtureStep, -1, 0, 1)},
        {"inc_engine_turbo", step(&VntAircraftControls::turbo, &VntAircraftControls::turboStep, 1, 0, 1)},
        {"dec_engine_turbo", step(&VntAircraftControls::turbo, &VntAircraftControls::turboStep, -1, 0, 1)},
        {"inc_fuel_valve", changeInt(&VntAircraftControls::fuelValve, 1, 0, true, 0)},
        {"dec_fuel_valve", changeInt(&VntAircraftControls::fuelValve, -1, 0, true, 0)},
        {"inc_magnetos", changeInt(&VntAircraftControls::magnetos, 1, 0, false, 3)},
        {"dec_magnetos", changeInt(&VntAircraftControls::magnetos, -1, 0, false, 3)},
        {"inc_mcready", [](VntAircraftControls& c) { c.macCready += 0.1f; }},
        {"dec_mcready", [](VntAircraftControls& c) { c.macCready = std::max(c.macCready - 0.1f, 0.0f); }},
    };
    // Flags that are on only while the key is held: the press sets them and the release clears
    // them.
    static const std::unordered_map<std::string, bool VntAircraftControls::*> heldFlags = {
        {"mast_extend", &VntAircraftControls::mastExtend}, {"mast_retract", &VntAircraftControls::mastRetract},
        {"decompression", &VntAircraftControls::decompression}, {"engine_start", &VntAircraftControls::engineStart},
        {"fuel_primer", &VntAircraftControls::fuelPrimer},
    };

    // Comes before the press-only commands because these must act on the release too.
    if (auto held = heldFlags.find(name); held != heldFlags.end()) {
        this->*(held->second) = press;
        return true;
    }
    if (name == "wheelbrakes") {
        if (press) {
            setWheelbrakes(1.0);
            // Using the wheel brakes by hand also lets go of the parking brake, even when the
            // airbrakes drive the wheel brakes.
            parkBrake = false;
        } else if (!wheelbrakesOnAirbrakes) {
            // Done only when uncoupled; otherwise letting go of the key would cancel braking that
            // the airbrakes still ask for.
            wheelbrakes = 0.0;
        }
        return true;
    }
    std::string message;
    if (name == "inc_vario_vol" || name == "dec_vario_vol") {
        if (press) {
            // Only two names reach this point, so the first letter is enough to tell up from down.
            if (name[0] == 'i')
                varioVolumeUp();
            else
                varioVolumeDown();
            char text[64];
            snprintf(text, sizeof text, "Vario volume: %.1f", varioVolume);
            message = text;
        }
    } else if (name == "vario_mode") {
        if (press) {
            speedCommandMode = !speedCommandMode;
            message = speedCommandMode ? "Vario set to Speed Command mode" : "Vario set to Variometer mode";
        }
    } else if (auto action = pressActions.find(name); action != pressActions.end()) {
        // A release still counts as handled, so the caller does not take the name for an unknown
        // command.
        if (press)
            action->second(*this);
    } else {
        return false;
    }
    // Without a new text the caller's string keeps what it held before.
    if (hudMessage && !message.empty())
        *hudMessage = message;
    return true;
}

void VntAircraftControls::varioVolumeUp()
{
    // The limit holds the volume within 0 to 1, also when repeated float steps of 0.1 do not add
    // up to exactly 1.
    varioVolume = std::min(std::max(varioVolume + 0.1f, 0.0f), 1.0f);
}

void VntAircraftControls::varioVolumeDown()
{
    // A volume of 0.05 goes to 0 and not below it.
    varioVolume = std::min(std::max(varioVolume - 0.1f, 0.0f), 1.0f);
}
