// One mass of the aircraft's mass model: a fixed mass or seat, a water ballast tank or a
// fuel tank. Each reads the rest of its block of the mass file, feeding the aircraft's
// digest, and updates its mass and position every physics sub-step. Positions are body
// axes (m from the reference point), masses kg, inertias kg m^2 about the element's centre.
#pragma once

#include "base/BtkVec3d.h"

#include <string>

class BtkCfgFile;
class MD5;
class VntAircraftBase;
class VntAtmosphere;

class VntAircraftMassElement
{
public:
    VntAircraftMassElement() = default;
    virtual ~VntAircraftMassElement() = default;
    VntAircraftMassElement(const VntAircraftMassElement&) = delete;
    VntAircraftMassElement& operator=(const VntAircraftMassElement&) = delete;

    // Reads the block from the open file up to its "}"; false with a log line on bad input.
    virtual bool read(BtkCfgFile& file, MD5* digest) = 0;
    virtual void update(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere) = 0;
    virtual void updateVisual(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere) {}
    virtual void setLevel(double value) = 0;
    // What the element holds: the mass model sums water and fuel apart every sub-step
    // without a type test per element.
    enum class Contents { structure, waterBallast, fuel };
    virtual Contents contents() const { return Contents::structure; }

    std::string name = "undefined";
    double mass = 0.0;        // kg
    double maxMass = 10000.0; // kg, upper bound of setLevel for structure elements
    double minMass = 0.0;     // kg, lower bound of setLevel for structure elements
    BtkVec3d position;        // m, the element's centre
    BtkVec3d deltaPosition;   // m, scale of the control-driven shift
    BtkVec3d currentPosition; // m, position plus the shift of the last update
    BtkVec3d inertia;         // kg m^2, own principal moments (x, y, z)

protected:
    // Reads a three-number array key; false (with a log line naming the key) on another count.
    static bool readVector(BtkCfgFile& file, char* line, const char* key, BtkVec3d& value, bool& matched);
};

namespace Vnt {

// Inertia (kg m^2) about x and z of a tank of mass m (kg) made of two water-filled tubes
// reaching from innerY to outerY (m) out on each wing. The tubes must have a length.
double tubeInertia(double m, double innerY, double outerY);

} // namespace Vnt
