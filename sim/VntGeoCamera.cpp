/*
 * Computes the rotations and the earth-centred position for cameras placed by latitude, longitude
 * and altitude. Both matrices share the north-east-down axes, so the local frame and the attitude
 * can be chained.
 */
#include "sim/VntGeoCamera.h"

#include "flight/VntAircraftState.h"

#include <cmath>

namespace {
constexpr double degToRad = M_PI / 180.0;
}

void VntGeoCamera::updateLocalFrame()
{
    const double la = latitude * degToRad, lo = longitude * degToRad;
    const double sla = std::sin(la), cla = std::cos(la), slo = std::sin(lo), clo = std::cos(lo);
    // Columns: north, east and down in earth-centred axes.
    const double columns[3][3] = {{-sla * clo, -sla * slo, cla}, {-slo, clo, 0.0}, {-cla * clo, -cla * slo, -sla}};
    localFrame.makeIdentity();
    // The table holds one axis per row, hence the swapped indices. At latitude 0, longitude 0,
    // north is (0, 0, 1), east (0, 1, 0) and down (-1, 0, 0).
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            localFrame.at(r, c) = columns[c][r];
    localFrame.kind = GngKind::rotation;
}

BtkVec3d VntGeoCamera::earthPosition() const
{
    return VntAircraftState::earthCentredOf(latitude, longitude, altitude);
}

GngMatrixd VntGeoCamera::attitudeOf(double headingDegrees, double pitchDegrees, double rollDegrees)
{
    const double h = headingDegrees * degToRad, p = pitchDegrees * degToRad, r = rollDegrees * degToRad;
    const double ch = std::cos(h), sh = std::sin(h), cp = std::cos(p), sp = std::sin(p);
    const double cr = std::cos(r), sr = std::sin(r);
    const double forward[3] = {ch * cp, sh * cp, -sp};
    const double right[3] = {-sh, ch, 0.0};
    const double down[3] = {ch * sp, sh * sp, cp};
    GngMatrixd m;
    m.makeIdentity();
    // Roll mixes the unrolled right and down axes and leaves forward alone. Heading 90 with roll
    // 90 gives forward east, right straight down and down pointing north.
    for (int c = 0; c < 3; ++c) {
        m.at(0, c) = forward[c];
        m.at(1, c) = cr * right[c] + sr * down[c];
        m.at(2, c) = -sr * right[c] + cr * down[c];
    }
    m.kind = GngKind::rotation;
    return m;
}
