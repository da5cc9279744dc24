// Turns its children about an axis through a pivot (type 1, time in radians) or moves
// them along the axis (type 0, time times the axis) in proportion to its time: control
// surfaces, wheels, canopies, instrument needles.
#pragma once

#include "engine/GngAnimationNode.h"

class GngLinearControl : public GngAnimationNode
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::LinearControl; }
    enum ControlType { Translation = 0, Rotation = 1 };

    GngLinearControl(GngScene* scene, int32_t controlType);

    void accept(GngNodeVisitor& visitor) override;
    void setTime(double t) override;
    double startTime() const override { return rangeStart; }
    double endTime() const override { return rangeEnd; }
    double time() const override { return currentTime; }
    bool read(GngObjectIO& io) override;
    bool write(GngObjectIO& io) override;

    int32_t controlType;
    float pivot[3] = {0, 0, 0};
    float axis[3] = {0, 0, 0}; // used as stored, not normalised
    double rangeStart = 0, rangeEnd = 0;
    double currentTime = -999999.0;
};
