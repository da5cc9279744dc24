/*
 * Holds two helpers for the mass elements: a checked reader for three-number keys and the inertia
 * formula for wing tanks.
 */
#include "flight/VntAircraftMassElement.h"

#include "base/BtkCfgFile.h"
#include "base/BtkLogger.h"

#include <vector>

// A true result means no error, not that the line was used; callers test matched for that. On
// failure value is left unchanged.
bool VntAircraftMassElement::readVector(BtkCfgFile& file, char* line, const char* key, BtkVec3d& value,
                                        bool& matched)
{
    matched = false;
    if (!BtkCfgFile::matchKey(line, key))
        return true;
    matched = true;
    std::vector<double> numbers;
    const std::string where = file.location();
    if (!file.getDoubleArray(line, key, numbers) || numbers.size() != 3) {
        logPrintf(LOG_ERROR, "VntAircraftMassElement: %s: %s needs three numbers", where.c_str(), key);
        return false;
    }
    value = {numbers[0], numbers[1], numbers[2]};
    return true;
}

namespace Vnt {

// Treats each tube as a solid cylinder with half the mass, moved out to its centre by the parallel
// axis theorem. For example, 100 kg between 1 and 5 m gives about 1033 kg m^2.
double tubeInertia(double m, double innerY, double outerY)
{
    const double length = outerY - innerY;
    const double distance = (innerY + outerY) / 2.0;
    const double half = m / 2.0;
    // 37698 = 12000 pi: the tube's radius squared over four for water of 1000 kg/m^3
    return 2.0 * half * (3.0 * half / (37698.0 * length) + length * length / 12.0 + distance * distance);
}

} // namespace Vnt
