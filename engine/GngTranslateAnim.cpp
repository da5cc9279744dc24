/*
 * Animates a position along keys. setTime clamps the time to the range that addKey has gathered,
 * interpolates between two neighbouring keys and stores the result with the offset as a matrix.
 * keyTimes and keyPositions run in parallel, so an index means the same key in both.
 */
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
    // currentTime holds the clamped time, so a repeated time outside the range can pass this test
    // and be worked out again.
    if (t == currentTime || keyTimes.empty())
        return;
    double clamped = GngKeyframes::clampTime(t, rangeStart, rangeEnd);
    // The last key serves the end of the range and a lone key, where there is no key i + 1 to
    // interpolate towards.
    Position p = keyPositions.back();
    if (clamped != rangeEnd && keyTimes.size() > 1) {
        size_t i;
        double l;
        GngKeyframes::findInterval(keyTimes, clamped, i, l);
        // Between x values 2 and 6, an l of 0.25 gives 3.
        for (int c = 0; c < 3; ++c)
            p[size_t(c)] = keyPositions[i][size_t(c)] + (keyPositions[i + 1][size_t(c)] - keyPositions[i][size_t(c)]) * l;
    }
    GngMatrixd shift, position;
    shift.makeTranslation(offset[0], offset[1], offset[2]);
    position.makeTranslation(p[0], p[1], p[2]);
    // Both matrices are pure translations, so the result moves by offset plus p.
    storeMatrix(GngMatrixd::product(shift, position));
    currentTime = clamped;
}

bool GngTranslateAnim::read(GngObjectIO& io)
{
    uint32_t count = 0;
    // A key is a time and three coordinates, four doubles, hence 4 * 8 bytes for each.
    if (!GngNode::read(io) || !io.readF64(offset[0]) || !io.readF64(offset[1]) || !io.readF64(offset[2]) ||
        !GngKeyframes::readKeyCount(io, 4 * 8, count))
        return false;
    keyTimes.clear();
    keyPositions.clear();
    if (!GngKeyframes::readKeys<3>(io, count, [this](double keyTime, const auto& value) { addKey(keyTime, value); }) ||
        !GngKeyframes::readReverse(io, reverse))
        return false;
    setPhase(0);
    return readBody(io);
}

bool GngTranslateAnim::write(GngObjectIO& io)
{
    GngNode::write(io);
    for (double v : offset)
        io.writeF64(v);
    GngKeyframes::writeKeys(io, keyTimes, keyPositions);
    GngKeyframes::writeReverse(io, reverse);
    writeBody(io);
    return true;
}
