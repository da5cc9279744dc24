/*
 * Reads a fixed mass or seat from its block and moves its point with the controls. read() takes
 * the keys in whatever order they come and checks mass and inertia once the block ends. update()
 * works out currentPosition afresh from the unchanged position, so shifts do not add up from call
 * to call. setLevel() changes the mass alone.
 */
#include "flight/VntAircraftMassElementStructure.h"

#include "base/BtkCfgFile.h"
#include "base/BtkLogger.h"
#include "flight/VntAircraftBase.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntDigest.h"
#include "flight/VntEngineModel.h"

#include <algorithm>

bool VntAircraftMassElementStructure::read(BtkCfgFile& file, MD5* digest)
{
    char line[512];
    struct VectorKey
    {
        const char* key;
        BtkVec3d* field;
    };
    const VectorKey vectorKeys[] = {
        {"position", &position},       {"delta_position", &deltaPosition}, {"inertia", &inertia},
        {"aileron_mix", &aileronMix},  {"rudder_mix", &rudderMix},         {"elevator_mix", &elevatorMix},
        {"pylon_mix", &pylonMix},      {"gear_mix", &gearMix},
    };
    while (file.getLine(line, sizeof line)) {
        // The name stays out of the digest; the mass and the vectors go into it.
        if (BtkCfgFile::getString(line, "name", name))
            continue;
        if (BtkCfgFile::getDouble(line, "mass", mass)) {
            Vnt::digestDouble(digest, mass);
            continue;
        }
        bool matched = false;
        // The table ties each key to the member it fills, so a new vector key needs one entry here
        // and is digested along with the others.
        for (const VectorKey& entry : vectorKeys) {
            if (!readVector(file, line, entry.key, *entry.field, matched))
                return false;
            if (matched) {
                Vnt::digestVector(digest, *entry.field);
                // Until the first update() the element sits at its unshifted position.
                if (entry.field == &position)
                    currentPosition = position;
                break;
            }
        }
        if (matched)
            continue;
        if (BtkCfgFile::isBlockEnd(line)) {
            // Checked here rather than at the key, so that a block with no mass line is tested
            // too.
            if (mass <= 0.0) {
                logError() << "Mass element cannot be zero or less! (" << file.location() << ")";
                return false;
            }
            // a point mass has none of its own; a negative one would make the sum's inverse
            // blow up or flip the rotation
            if (inertia.x < 0.0 || inertia.y < 0.0 || inertia.z < 0.0) {
                logError() << file.currentFile() << ": inertia must not be below 0, not [ " << inertia.x << " "
                           << inertia.y << " " << inertia.z << " ] (" << name << ")";
                return false;
            }
            logPrintf(LOG_DEBUG, "VntAircraftMassElement - mass = %.1f, inertia = %.1f %.1f %.1f, pos = %.1f %.1f %.1f",
                      mass, inertia.x, inertia.y, inertia.z, position.x, position.y, position.z);
            logPrintf(LOG_DEBUG, "Mass point done.");
            return true;
        }
    }
    logError() << "Mass missing panel bracket. (" << file.currentFile() << ")";
    return false;
}

// The mixes weigh the control deflections per axis and deltaPosition scales the result. With
// deltaPosition.x = 0.1, elevatorMix.x = 1, elevator 0.5 and trim 0.7, the elevator sum 1.2 is
// held at 1 and the point moves 0.1 along x. Without an aircraft, controls or engine the inputs
// concerned count as 0.
void VntAircraftMassElementStructure::update(double, VntAircraftBase* aircraft, VntAtmosphere*)
{
    double aileron = 0.0, elevator = 0.0, pylon = 0.0;
    if (aircraft && aircraft->controls) {
        aileron = aircraft->controls->aileron;
        elevator = std::clamp(aircraft->controls->elevator + aircraft->controls->trim, -1.0, 1.0);
    }
    if (aircraft && aircraft->engine)
        pylon = aircraft->engine->mastExtension;
    const BtkVec3d mix = aileronMix * aileron + elevatorMix * elevator + pylonMix * pylon;
    currentPosition = position + BtkVec3d(deltaPosition.x * mix.x, deltaPosition.y * mix.y, deltaPosition.z * mix.z);
}

void VntAircraftMassElementStructure::setLevel(double value)
{
    // std::clamp needs minMass to be no greater than maxMass.
    mass = std::clamp(value, minMass, maxMass);
}
