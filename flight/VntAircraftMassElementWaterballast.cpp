/*
 * Loads a water ballast tank, drains it through its valve and turns the outflow into spray
 * particles. read() prepares the mass, inertia and outlets at the block end; update() then lowers
 * the mass and leaves the rate in flow, from which updateVisual() derives the particle rate of a
 * simulated aircraft. An aircraft that is not simulated sprays at a configured rate instead, so
 * its display does not depend on update().
 */
#include "flight/VntAircraftMassElementWaterballast.h"

#include "base/BtkCfgFile.h"
#include "base/BtkLogger.h"
#include "flight/VntAircraftBase.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntDigest.h"

#include <algorithm>
#include <cmath>

// The keys may come in any order, so whatever combines several of them waits for the block end. A
// line that matches no key is skipped, and input that ends before the block does is an error.
bool VntAircraftMassElementWaterballast::read(BtkCfgFile& file, MD5* digest)
{
    char line[512];
    while (file.getLine(line, sizeof line)) {
        bool matched = false;
        if (BtkCfgFile::getString(line, "name", name))
            continue;
        if (BtkCfgFile::getBool(line, "trim", trimTank)) {
            Vnt::digestFlag(digest, trimTank);
            continue;
        }
        if (BtkCfgFile::getBool(line, "mirror", mirror)) {
            Vnt::digestFlag(digest, mirror);
            continue;
        }
        if (BtkCfgFile::getInt(line, "valve_number", valveNumber)) {
            Vnt::digestInt(digest, valveNumber);
            // Valves count from 1: a tank numbered 0 would already be open with the valve index at
            // 0.
            if (valveNumber < 1) {
                logError() << "Invalid water valve number " << valveNumber << " (" << file.location() << ")";
                return false;
            }
            continue;
        }
        if (!readVector(file, line, "position", position, matched))
            return false;
        if (matched) {
            Vnt::digestVector(digest, position);
            currentPosition = position;
            continue;
        }
        if (BtkCfgFile::getDouble(line, "capacity", capacity)) {
            Vnt::digestDouble(digest, capacity);
            if (capacity <= 0.0) {
                logError() << "Can't have negative water capacity. (" << file.location() << ")";
                return false;
            }
            // Keeps the upper mass limit in step with the capacity; the constructor's 50 matches
            // the default capacity when the key is absent.
            maxMass = capacity;
            continue;
        }
        if (BtkCfgFile::getDouble(line, "default_level", defaultLevel)) {
            Vnt::digestDouble(digest, defaultLevel);
            continue;
        }
        if (BtkCfgFile::getDouble(line, "valve_size", valveSize)) {
            Vnt::digestDouble(digest, valveSize);
            continue;
        }
        if (!readVector(file, line, "valve_position", valvePosition, matched))
            return false;
        if (matched) {
            Vnt::digestVector(digest, valvePosition);
            continue;
        }
        if (BtkCfgFile::getDouble(line, "valve_max_flow", valveMaxFlow)) {
            Vnt::digestDouble(digest, valveMaxFlow);
            continue;
        }
        if (BtkCfgFile::getDouble(line, "y_tankinner", tankInnerY)) {
            Vnt::digestDouble(digest, tankInnerY);
            continue;
        }
        if (BtkCfgFile::getDouble(line, "y_tankouter", tankOuterY)) {
            Vnt::digestDouble(digest, tankOuterY);
            continue;
        }
        if (!BtkCfgFile::isBlockEnd(line))
            continue;
        // Tested after all keys, since either end may have kept its default of 1 or 6 m.
        if (tankInnerY == tankOuterY) {
            logError() << "VntAircraftMassElement: " << file.currentFile() << ": water tank '" << name
                       << "' has equal y_tankinner and y_tankouter";
            return false;
        }
        // A default level above the capacity only fills the tank: 120 in a tank of 100 gives 100.
        mass = std::min(defaultLevel, capacity);
        inertia.x = inertia.z = Vnt::tubeInertia(mass, tankInnerY, tankOuterY);
        // The second outlet is the first with y negated: [ -0.3 4.0 0.1 ] gives [ -0.3 -4.0 0.1 ].
        // Doubling valveSize in place, 0.01 to 0.02, lets update() treat both halves as one tank,
        // so code that reads valveSize later must not double it again.
        if (mirror) {
            mirrorValvePosition = {valvePosition.x, -valvePosition.y, valvePosition.z};
            valveSize *= 2.0;
            position.y = 0.0;
            currentPosition.y = 0.0;
        }
        logPrintf(LOG_DEBUG,
                  "VntAircraftMassElement - mass = %.1f, inertia = %.1f %.1f %.1f, pos = %.1f %.1f %.1f, "
                  "valvepos = %.1f %.1f %.1f valvesize = %f",
                  mass, inertia.x, inertia.y, inertia.z, position.x, position.y, position.z, valvePosition.x,
                  valvePosition.y, valvePosition.z, valveSize);
        return true;
    }
    logError() << "Mass missing panel bracket. (" << file.currentFile() << ")";
    return false;
}

// With 100 kg at load factor 1 and a valve size of 0.02 the flow is sqrt(100) * 0.02 = 0.2 kg/s;
// at load factor 4 it doubles to 0.4.
void VntAircraftMassElementWaterballast::update(double dt, VntAircraftBase* aircraft, VntAtmosphere*)
{
    if (!aircraft || !aircraft->controls || aircraft->controls->waterValve < valveNumber)
        return;
    const double n = -aircraft->getLoadFactor().z;
    if (mass > 0.0) {
        // A negative load factor stops the flow; without the lower bound the root would be NaN and
        // spoil the mass.
        flow = std::sqrt(std::max(0.0, n) * mass) * valveSize;
        mass = std::max(0.0, mass - flow * dt); // the last drop empties the tank, no further
    } else {
        mass = 0.0;
    }
    // Follows the drained mass, so it has to come after the subtraction.
    inertia.x = inertia.z = Vnt::tubeInertia(mass, tankInnerY, tankOuterY);
}

void VntAircraftMassElementWaterballast::updateVisual(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere)
{
    if (!aircraft)
        return;
    const bool valveOpen = aircraft->controls && aircraft->controls->waterValve >= valveNumber;
    // A simulated aircraft shows 50 particles per kg, so 0.2 kg/s gives 10 particles/s.
    if (!aircraft->isSimulated())
        sprayRate = valveOpen ? valveMaxFlow : std::max(0.0, sprayRate - 10.0 * dt);
    else
        sprayRate = 50.0 * flow;

    const BtkVec3d none(noPoint, noPoint, noPoint);
    // Forgetting the last outlet points makes the next opening start at the outlet of that moment,
    // instead of drawing a streak from where the valve closed.
    if (!valveOpen || sprayRate <= 0.0) {
        previousSprayPoint = none;
        previousMirrorSprayPoint = none;
        return;
    }
    sprayPoint = aircraft->earthPosition + transformPoint(aircraft->bodyToEarth, valvePosition);
    // On the first frame of a spray both ends of the segment coincide; later frames run from the
    // last outlet to the present one.
    if (previousSprayPoint == none)
        previousSprayPoint = sprayPoint;
    if (mirror) {
        mirrorSprayPoint = aircraft->earthPosition + transformPoint(aircraft->bodyToEarth, mirrorValvePosition);
        if (previousMirrorSprayPoint == none)
            previousMirrorSprayPoint = mirrorSprayPoint;
    }
    const BtkVec3d velocity = transformVector(aircraft->localToEarth, aircraft->sprayWind(atmosphere));
    // Each outlet of a mirrored tank gets half the rate. The fraction is carried over, or low
    // rates at short frames would never emit: 10 particles/s, mirrored, with dt = 0.1 gives 0.5,
    // so the first frame emits 0 and the second 1 per outlet.
    const double particles = sprayRate * (mirror ? 0.5 : 1.0) * dt + sprayCarry;
    const double count = std::trunc(particles);
    sprayCarry = particles - count;
    aircraft->emitWaterSpray(static_cast<int>(count), previousSprayPoint, sprayPoint, velocity);
    if (mirror)
        aircraft->emitWaterSpray(static_cast<int>(count), previousMirrorSprayPoint, mirrorSprayPoint, velocity);
    previousSprayPoint = sprayPoint;
    previousMirrorSprayPoint = mirrorSprayPoint;
}

void VntAircraftMassElementWaterballast::setLevel(double value)
{
    // The range is valid because read() refuses a capacity of 0 or less.
    mass = std::clamp(value, 0.0, capacity);
}
