#include "engine/GngTranslateAnim.h"

#include "engine/GngKeyframes.h"
#include "engine/GngMatrixd.h"
#include "engine/GngNodeVisitor.h"

GngTranslateAnim::GngTranslateAnim(GngScene* scene) : GngAnimationNode(scene)
{
    setType(GngTypeId::TranslateAnim);
}

void GngTranslateAnim::accept(GngNodeVisitor& visitor)
{
    visitor.visitTranslateAnim(*this);
}

void GngTranslateAnim::addKey(double keyTime, const Position& position)
{
    keyTimes.push_back(keyTime);
    keyPositions.push_back(position);
    rangeStart = std::min(rangeStart, keyTime);
    rangeEnd = std::max(rangeEnd, keyTime);
}

void GngTranslateAnim::setTime(double t)
{
    if (t == currentTime || keyTimes.empty())
        return;
    double clamped = GngKeyframes::clampTime(t, rangeStart, rangeEnd);
    Position p = keyPositions.back();
    if (clamped != rangeEnd && keyTimes.size() > 1) {
        size_t i;
        double l;
        GngKeyframes::findInterval(keyTimes, clamped, i, l);
        for (int c = 0; c < 3; ++c)
            p[size_t(c)] = keyPositions[i][size_t(c)] + (keyPositions[i + 1][size_t(c)] - keyPositions[i][size_t(c)]) * l;
    }
    GngMatrixd shift, position;
    shift.makeTranslation(offset[0], offset[1], offset[2]);
    position.makeTranslation(p[0], p[1], p[2]);
    storeMatrix(GngMatrixd::product(shift, position));
    currentTime = clamped;
}

bool GngTranslateAnim::read(GngObjectIO& io)
{
    uint32_t count = 0;
    if (!GngNode::read(io) || !io.readF64(offset[0]) || !io.readF64(offset[1]) || !io.readF64(offset[2]) ||
        !GngKeyframes::readKeyCount(io, 4 * 8, count))
        return false;
    keyTimes.clear();
    keyPositions.clear();
    for (uint32_t k = 0; k < count; ++k) {
        double keyTime;
        Position p;
        if (!io.readF64(keyTime) || !io.readF64(p[0]) || !io.readF64(p[1]) || !io.readF64(p[2]))
            return false;
        addKey(keyTime, p);
    }
    if (io.hasMinor(2)) {
        uint8_t flag = 0;
        if (!io.readU8(flag))
            return false;
        reverse = flag != 0;
    }
    setPhase(0);
    return readBody(io);
}

bool GngTranslateAnim::write(GngObjectIO& io)
{
    GngNode::write(io);
    for (double v : offset)
        io.writeF64(v);
    io.writeU32(uint32_t(keyTimes.size()));
    for (size_t k = 0; k < keyTimes.size(); ++k) {
        io.writeF64(keyTimes[k]);
        for (double c : keyPositions[k])
            io.writeF64(c);
    }
    if (io.hasMinor(2))
        io.writeU8(reverse ? 1 : 0);
    writeBody(io);
    return true;
}
