// Position interpolated linearly between keyframes, plus a fixed offset.
#pragma once

#include "engine/GngAnimationNode.h"

#include <array>
#include <cfloat>

// Keys added straight to the public vectors leave rangeStart and rangeEnd behind, and setTime
// clamps to those; addKey keeps all four in step.
class GngTranslateAnim : public GngAnimationNode
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::TranslateAnim; }
    using Position = std::array<double, 3>;

    explicit GngTranslateAnim(GngScene* scene);

    void accept(GngNodeVisitor& visitor) override;
    void setTime(double t) override;
    double startTime() const override { return rangeStart; }
    double endTime() const override { return rangeEnd; }
    double time() const override { return currentTime; }
    bool read(GngObjectIO& io) override;
    bool write(GngObjectIO& io) override;

    void addKey(double keyTime, const Position& position);

    std::vector<double> keyTimes;
    std::vector<Position> keyPositions;
    // A start value unlike ordinary times, so that the first setTime is not skipped as a repeat.
    double currentTime = -99999.0;
    // The range starts inverted so that the first key sets both ends: a key at 5 makes both 5.
    double rangeStart = DBL_MAX;
    double rangeEnd = -DBL_MAX;
    double offset[3] = {0, 0, 0};
};
