/*
 * Models one fuel tank: parses its block, drains it by the engine's fuel flow and recomputes its
 * inertia from what remains. read must succeed first, since it checks the tank's bounds and sets
 * the starting mass. Each update then combines the engine flow, the selector position from the
 * controls and the tank counts from the mass model into this tank's share.
 */
#include "flight/VntAircraftMassElementFuel.h"

#include "base/BtkCfgFile.h"
#include "base/BtkLogger.h"
#include "flight/VntAircraftBase.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntDigest.h"

#include <algorithm>
#include <cstdio>

// Keys may come in any order, so work that combines several of them waits for the closing bracket;
// reaching the end of the file first is a failure. Every setting except name enters the digest as
// read, before its range is checked.
bool VntAircraftMassElementFuel::read(BtkCfgFile& file, MD5* digest)
{
    char line[512];
    while (file.getLine(line, sizeof line)) {
        bool matched = false;
        if (BtkCfgFile::getString(line, "name", name))
            continue;
        if (BtkCfgFile::getBool(line, "mirror", mirror)) {
            Vnt::digestFlag(digest, mirror);
            continue;
        }
        if (BtkCfgFile::getInt(line, "tank_number", tankNumber)) {
            Vnt::digestInt(digest, tankNumber);
            if (tankNumber < 1) {
                std::fprintf(stderr, "Invalid fuel tank number \n");
                logError() << "VntAircraftMassElement: " << file.location() << ": invalid fuel tank number "
                           << tankNumber;
                return false;
            }
            continue;
        }
        if (!readVector(file, line, "position", position, matched))
            return false;
        if (matched) {
            Vnt::digestVector(digest, position);
            // update does not move a fuel tank, so this copy is the position that the centre of
            // gravity uses.
            currentPosition = position;
            continue;
        }
        if (BtkCfgFile::getDouble(line, "capacity", capacity)) {
            Vnt::digestDouble(digest, capacity);
            if (capacity <= 0.0) {
                std::fprintf(stderr, "Can't have negative water capacity. \n");
                logError() << "VntAircraftMassElement: " << file.location() << ": fuel capacity must be above 0";
                return false;
            }
            continue;
        }
        if (BtkCfgFile::getDouble(line, "default_level", defaultLevel)) {
            Vnt::digestDouble(digest, defaultLevel);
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
        // tubeInertia divides by the tube length, which would be zero here.
        if (tankInnerY == tankOuterY) {
            logError() << "VntAircraftMassElement: " << file.currentFile() << ": fuel tank '" << name
                       << "' has equal y_tankinner and y_tankouter";
            return false;
        }
        // A default_level of 60 with a capacity of 40 starts the tank at 40 kg.
        mass = std::min(defaultLevel, capacity);
        inertia.x = inertia.z = Vnt::tubeInertia(mass, tankInnerY, tankOuterY);
        // A mirrored tank is centred between the wings, so y is cleared in both copies of the
        // position.
        if (mirror) {
            position.y = 0.0;
            currentPosition.y = 0.0;
        }
        logPrintf(LOG_DEBUG, "VntAircraftMassElement - fuel ");
        return true;
    }
    std::fprintf(stderr, "Mass missing panel bracket. \n");
    logError() << "VntAircraftMassElement: " << file.currentFile() << ": fuel block without its closing bracket";
    return false;
}

void VntAircraftMassElementFuel::update(double dt, VntAircraftBase* aircraft, VntAtmosphere*)
{
    double engineFlow = 0.0;
    // Without an engine flow the tank keeps its mass and its last flow value.
    if (!aircraft || !aircraft->engineFuelFlow(engineFlow))
        return;
    flow = engineFlow;
    const int32_t valve = aircraft->controls ? aircraft->controls->fuelValve : 0;
    const VntAircraftMass* model = aircraft->massModel;
    const int32_t maxTank = model ? model->maxFuelTank : tankNumber;
    const int32_t feeding = model ? model->maxFuelTank - model->emptyFuelTanks : 1;
    // A selector above the highest tank number draws on all tanks: with maxFuelTank 2, valve 3 and
    // none empty, an engine flow of 0.004 kg/s takes 0.002 from each. Otherwise only the tank
    // whose number equals the valve is drained.
    if (valve > maxTank && feeding > 0)
        flow = engineFlow / feeding;
    else if (valve != tankNumber)
        flow = 0.0;
    if (mass > 0.0)
        mass = std::max(0.0, mass - flow * dt); // the last drop empties the tank, no further
    else
        mass = 0.0;
    inertia.x = inertia.z = Vnt::tubeInertia(mass, tankInnerY, tankOuterY);
}

// Limits the level to what the tank holds: 55 into a capacity of 40 gives 40 kg. The model's
// totalMass and fuelMass follow at its next update.
void VntAircraftMassElementFuel::setLevel(double value)
{
    mass = std::clamp(value, 0.0, capacity);
}
