/*
 * Turns a gear file into a list of contact parts and, at each update, turns their ground contact
 * into one total force and moment. Reading is a single pass from top to bottom, with positions
 * converted as they are met. An update first settles which parts touch the terrain, then adds up
 * the forces of those with positive compression and tests the filtered total against the impact
 * limit. Parts marked as retracted take no part in the contact search.
 */
#include "flight/VntLandingGear.h"

#include "base/BtkCfgFile.h"
#include "base/BtkLogger.h"
#include "flight/VntAircraftBase.h"
#include "flight/VntDigest.h"
#include "base/VntTerrainSurface.h"

#include <algorithm>
#include <vector>

namespace {

// Values that a gear_part block takes from the previous block when it omits them.
struct CarriedValues
{
    // Zero until a block gives a value. With c_comp = 80000 in the first block and none in the
    // second, the second part gets 80000 as well.
    double cComp = 0.0, cDamp = 0.0, maxComp = 0.0;
    double rStatic = 0.0, rKinetic = 0.0, rBrake = 0.0;
    double steerAngle = 0.0;
};

// Leaves value untouched unless exactly three numbers were read; two or four count as a syntax
// error for the caller.
bool readThree(BtkCfgFile& file, char* line, const char* key, BtkVec3d& value)
{
    std::vector<double> numbers;
    if (!file.getDoubleArray(line, key, numbers) || numbers.size() != 3)
        return false;
    value = {numbers[0], numbers[1], numbers[2]};
    return true;
}

} // namespace

bool VntLandingGear::readConfig(const std::string& path, VntAircraftBase* aircraft)
{
    BtkCfgFile file(path);
    if (file.fail()) {
        logPrintf(LOG_ERROR, "couldn't open config file: %s", path.c_str());
        return false;
    }
    MD5* digest = aircraft ? &aircraft->digest : nullptr;
    // Declared outside the line loop so that it outlasts a block. The locals of the gear_part
    // branch start afresh instead, so an omitted radius or load_limit falls back to 0.
    CarriedValues carried;
    char line[512];
    while (file.getLine(line, sizeof line)) {
        if (BtkCfgFile::getBool(line, "aero_coordinate_system", aeroCoordinateSystem)) {
            Vnt::digestFlag(digest, aeroCoordinateSystem);
            continue;
        }
        if (BtkCfgFile::matchKey(line, "reference_position")) {
            if (!readThree(file, line, "reference_position", referencePosition)) {
                logError() << "Gear config: syntax error in reference position value (" << file.location() << ")";
                return false;
            }
            Vnt::digestVector(digest, referencePosition);
            continue;
        }
        if (file.isBlock(line, "gear_part")) {
            std::string partName, gfxNode;
            BtkVec3d pos;
            double loadLimit = 0.0, radius = 0.0;
            bool critical = false, steerable = false, drivable = false, retractable = false;
            bool closed = false;
            while (file.getLine(line, sizeof line)) {
                if (BtkCfgFile::getString(line, "name", partName))
                    continue;
                if (BtkCfgFile::matchKey(line, "pos")) {
                    if (!readThree(file, line, "pos", pos)) {
                        logError() << "Gear config: syntax error in part position value (" << file.location() << ")";
                        return false;
                    }
                    // The flip comes before the offset, so the reference position itself is not
                    // flipped. With the flag set, [ 1 0 -0.35 ] becomes (-1, 0, 0.35), and a
                    // reference of [ 0.2 0 0 ] then gives (-0.8, 0, 0.35).
                    if (aeroCoordinateSystem)
                        pos = {-pos.x, pos.y, -pos.z};
                    pos += referencePosition;
                    Vnt::digestVector(digest, pos);
                    continue;
                }
                struct Digested
                {
                    const char* key;
                    double* field;
                };
                const Digested digested[] = {
                    {"c_comp", &carried.cComp},     {"c_damp", &carried.cDamp},   {"max_comp", &carried.maxComp},
                    {"r_static", &carried.rStatic}, {"r_kinetic", &carried.rKinetic}, {"r_brake", &carried.rBrake},
                    {"load_limit", &loadLimit},
                };
                bool taken = false;
                // A value enters the digest when its line is read, so one carried over from an
                // earlier block is not fed a second time.
                for (const Digested& entry : digested) {
                    if (BtkCfgFile::getDouble(line, entry.key, *entry.field)) {
                        Vnt::digestDouble(digest, *entry.field);
                        taken = true;
                        break;
                    }
                }
                if (taken)
                    continue;
                if (BtkCfgFile::getBool(line, "critical", critical)) {
                    Vnt::digestFlag(digest, critical);
                    continue;
                }
                if (BtkCfgFile::getString(line, "gfx_node", gfxNode) ||
                    BtkCfgFile::getDouble(line, "steer_angle", carried.steerAngle) ||
                    BtkCfgFile::getDouble(line, "radius", radius) || BtkCfgFile::getBool(line, "steerable", steerable) ||
                    BtkCfgFile::getBool(line, "drivable", drivable))
                    continue;
                if (BtkCfgFile::getBool(line, "retractable", retractable)) {
                    Vnt::digestFlag(digest, retractable);
                    continue;
                }
                if (BtkCfgFile::isBlockEnd(line)) {
                    closed = true;
                    break;
                }
            }
            if (!closed)
                break; // a block cut off by the end of the file makes no part
            VntGearPart part;
            part.setup(partName, pos, carried.cComp, carried.cDamp, carried.maxComp, carried.rStatic,
                       carried.rKinetic, carried.rBrake, retractable, steerable, true, carried.steerAngle, radius,
                       drivable);
            // setup takes no argument for these three, so they must be set before the part is
            // copied into the list.
            part.gfxNode = gfxNode;
            part.loadLimit = loadLimit;
            part.critical = critical;
            parts.push_back(part);
            hasRetractableParts = hasRetractableParts || retractable;
            // z points down, so the largest sum belongs to the lowest wheel: an axle at 0.35 with
            // radius 0.19 gives 0.54. Starting from 0, the result cannot become negative.
            gearHeight = std::max(gearHeight, pos.z + radius);
            continue;
        }
        if (BtkCfgFile::getDouble(line, "impact_limit", impactLimit)) {
            Vnt::digestDouble(digest, impactLimit);
            continue;
        }
    }
    return true;
}

void VntLandingGear::update(double dt, VntAircraftBase* aircraft, VntTerrainSurface* terrain)
{
    // Retracted parts are skipped here but not in the second loop, which looks at compression
    // alone. They therefore rely on setRetracted having cleared their contact.
    for (VntGearPart& part : parts) {
        if (part.retractable && part.retracted)
            continue;
        if (part.calcCompression(*aircraft, *terrain) > 0.0)
            part.calcAirflow(*aircraft);
        else
            part.clearContact();
    }
    force = moment = BtkVec3d();
    for (VntGearPart& part : parts) {
        if (part.compression <= 0.0)
            continue;
        part.calcForce(dt, aircraft);
        force += part.force;
        moment += part.moment;
    }
    // The filter advances only while a limit is set, because the first test short-circuits. With
    // its time constant of 0.2 s, a brief spike above the limit need not trigger the impact; the
    // smoothed value has to exceed it.
    if (impactLimit > 0.0 && impactFilter.step(force.length(), dt) > impactLimit)
        aircraft->impact();
}

void VntLandingGear::setRetracted(bool isRetracted)
{
    if (!hasRetractableParts)
        return;
    for (VntGearPart& part : parts) {
        if (!part.retractable)
            continue;
        // Contact is cleared when extending as well as when retracting; the next update finds it
        // anew.
        part.retracted = isRetracted;
        part.clearContact();
    }
}

// The pointer refers into the parts vector, so it goes stale once the vector grows.
VntGearPart* VntLandingGear::findPart(const std::string& partName)
{
    for (VntGearPart& part : parts)
        if (part.name == partName)
            return &part;
    return nullptr;
}
