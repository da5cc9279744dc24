// Rotation interpolated between keyframes (spherical, along the shorter arc), followed by
// a fixed offset translation.
#pragma once

#include "engine/GngAnimationNode.h"

#include <array>
#include <cfloat>

class GngQuaternionAnim : public GngAnimationNode
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::QuaternionAnim; }
    using Quaternion = std::array<double, 4>; // x, y, z, w

    explicit GngQuaternionAnim(GngScene* scene);

    void accept(GngNodeVisitor& visitor) override;
    void setTime(double t) override;
    double startTime() const override { return rangeStart; }
    double endTime() const override { return rangeEnd; }
    // The clamped time of the current matrix.
    double time() const override { return currentTime; }
    bool read(GngObjectIO& io) override;
    bool write(GngObjectIO& io) override;

    // Appends a key (times in increasing order) and widens the range.
    void addKey(double keyTime, const Quaternion& rotation);

    std::vector<double> keyTimes;
    std::vector<Quaternion> keyRotations;
    double currentTime = -99999.0;
    double rangeStart = DBL_MAX;
    double rangeEnd = -DBL_MAX;
    double offset[3] = {0, 0, 0};
};
