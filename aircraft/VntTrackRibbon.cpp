/*
 * Converts an aircraft's track fixes into point pairs once and draws those inside a time window as
 * triangle strips. update appends pairs for new fixes to the segments, with fixesUsed marking how
 * far it has read, and stores the window; draw asks strips for the visible part and adds a closing
 * piece towards the aircraft. Stored points are offsets from origin, so origin must not change
 * while segments hold pairs; clear empties them and makes the next update read the track from its
 * first fix.
 */
#include "aircraft/VntTrackRibbon.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "engine/GngGL2DCalls.h"
#include "engine/GngSceneGL.h"
#include "engine/GngStateManager.h"

namespace {

// The band ends this far (m) short of the aircraft.
constexpr double gapToAircraft = 5.0;

BtkVec3d pairPoint(const float p[3])
{
    return BtkVec3d(p[0], p[1], p[2]);
}

} // namespace

VntTrackRibbon::VntTrackRibbon(GngScene* scene) : GngRenderNode(scene) {}

void VntTrackRibbon::clear()
{
    segments.clear();
    fixesUsed = 0;
    currentSegment = 0;
}

void VntTrackRibbon::init(VntAircraft* owner, int pairs, double offset)
{
    clear();
    aircraft = owner;
    pairsPerSegment = pairs;
    // Provisional: the first update that finds a fix moves the origin there, before a pair is
    // stored.
    origin = owner ? owner->earthPosition : BtkVec3d();
    selected = false;
    segments.emplace_back();
    altitudeOffset = offset;
}

void VntTrackRibbon::setColor(const float rgba[4])
{
    for (int i = 0; i < 4; ++i)
        color[i] = rgba[i];
}

void VntTrackRibbon::setWidthFactor(int n)
{
    widthFactor = n;
}

void VntTrackRibbon::update(double windowStart, double windowEnd)
{
    if (!aircraft || aircraft->trackFixes.empty())
        return;
    const std::vector<VntTrackFix>& fixes = aircraft->trackFixes;
    if (fixesUsed == 0)
        origin = VntAircraftState::earthCentredOf(fixes[0].lat, fixes[0].lon, fixes[0].alt);
    tmin = float(windowStart);
    tmax = float(windowEnd);
    selected = flight && flight->viewAircraft == aircraft;
    if (segments.empty())
        segments.emplace_back();
    // The height goes into the stored pairs, so a new width factor affects later fixes only; older
    // pairs keep theirs until clear. Factor 0 makes bottom and top coincide.
    const double half = width * 0.5 * widthFactor;
    // Relies on trackFixes growing at its end: fixes already read are not looked at again, and if
    // the track gets shorter nothing is added until it outgrows fixesUsed.
    for (size_t i = size_t(fixesUsed); i < fixes.size(); ++i) {
        const VntTrackFix& fix = fixes[i];
        const double h = fix.alt + altitudeOffset;
        const BtkVec3d bottom = VntAircraftState::earthCentredOf(fix.lat, fix.lon, h - half) - origin;
        const BtkVec3d top = VntAircraftState::earthCentredOf(fix.lat, fix.lon, h + half) - origin;
        const VntRibbonPair pair{{float(bottom.x), float(bottom.y), float(bottom.z)},
                                 {float(top.x), float(top.y), float(top.z)},
                                 fix.time};
        // A full segment's last pair also starts the next, so the band has no gaps.
        if (int(segments[size_t(currentSegment)].size()) >= pairsPerSegment - 1) {
            // With pairsPerSegment 4 the first segment holds fixes 1 to 4 and the second 4 to 7:
            // the fourth fix finds three pairs, completes that segment and is pushed again below
            // into the new one.
            segments[size_t(currentSegment)].push_back(pair);
            segments.emplace_back();
            currentSegment = int(segments.size()) - 1;
        }
        segments[size_t(currentSegment)].push_back(pair);
        ++fixesUsed;
    }
}

BtkVec3d VntTrackRibbon::referencePoint() const
{
    if (!aircraft)
        return BtkVec3d();
    const double half = width * 0.5 * widthFactor;
    return VntAircraftState::earthCentredOf(aircraft->latitude, aircraft->longitude, aircraft->altitude - half) -
           origin;
}

void VntTrackRibbon::drawColour(float rgba[4]) const
{
    for (int i = 0; i < 3; ++i)
        rgba[i] = color[i];
    rgba[3] = selected ? 0.8f : 0.4f;
}

std::vector<std::vector<BtkVec3d>> VntTrackRibbon::strips(const BtkVec3d& p) const
{
    std::vector<std::vector<BtkVec3d>> out;
    const VntRibbonPair* last = nullptr;
    for (const auto& segment : segments) {
        // Comparing just the first and last pair is enough because the fixes are in time order.
        if (segment.empty() || segment.front().time > tmax || segment.back().time < tmin)
            continue;
        std::vector<BtkVec3d> strip;
        for (const VntRibbonPair& pair : segment) {
            if (pair.time < tmin || pair.time > tmax)
                continue;
            if ((pairPoint(pair.bottom) - p).length() <= gapToAircraft)
                continue;
            strip.push_back(pairPoint(pair.bottom));
            strip.push_back(pairPoint(pair.top));
            // Ends up as the newest pair drawn, the place where the closing piece starts; it stays
            // null when the window holds no usable pair, and then there is no closing piece.
            last = &pair;
        }
        if (!strip.empty())
            out.push_back(std::move(strip));
    }
    if (last) {
        const BtkVec3d bottom = pairPoint(last->bottom), top = pairPoint(last->top);
        const BtkVec3d toAircraft = p - bottom;
        const double d = toAircraft.length();
        if (d > gapToAircraft) {
            // At 25 m from the aircraft the factor is 20 / 25, so the piece covers 20 m and leaves
            // the 5 m gap. Bottom and top move by the same vector, which keeps the end as high as
            // the last pair.
            const BtkVec3d shift = toAircraft * ((d - gapToAircraft) / d);
            out.push_back({bottom, top, bottom + shift, top + shift});
        }
    }
    return out;
}

void VntTrackRibbon::draw(GngCamera*, const GngMatrix& modelview)
{
    // Both origins are large earth-centred values; their difference is taken in double and only
    // the small remainder becomes float, which avoids jitter of the band.
    const BtkVec3d shift = origin - (flight ? flight->sceneOrigin : BtkVec3d());
    GngMatrix translation, m;
    translation.makeTranslation(float(shift.x), float(shift.y), float(shift.z));
    m.multiply(modelview, translation);
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadMatrixf(m.data());
    float rgba[4];
    drawColour(rgba);
    if (GngStateManager* manager = GngStateManager::current())
        manager->setColor(GngVec4f(rgba[0], rgba[1], rgba[2], rgba[3]));
    else
        GngGLCalls::color4fv(rgba);
    for (const auto& strip : strips(referencePoint())) {
        GngGLCalls::begin(GL_TRIANGLE_STRIP);
        for (const BtkVec3d& v : strip)
            GngGLCalls::vertex3f(float(v.x), float(v.y), float(v.z));
        GngGLCalls::end();
    }
    GngGLCalls::popMatrix();
}

void VntTrackRibbon::computeBound()
{
    // The band follows the whole flight: never culled.
    bound.radius = 1.0e7f;
    boundDirty = false;
}
