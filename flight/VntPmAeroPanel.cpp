/*
 * Turns the aircraft's motion into the flow one panel meets. updateOrientation has to run after
 * any change of incidence, sweep or dihedral, because calcPanelAirflow relies on the stored
 * panelToBody. The airflow is first worked out in body axes, then rotated into panel axes, and
 * only then are angles and pressures taken from it.
 */
#include "flight/VntPmAeroPanel.h"

#include "flight/VntAirProperties.h"
#include "flight/VntAirVelocity.h"
#include "flight/VntEngineModel.h"

#include <cmath>

namespace {

// a^T v for a rotation a: a body vector in panel axes.
BtkVec3d transformTransposed(const VntFrameMatrix& a, const BtkVec3d& v)
{
    // The transpose of a rotation is its inverse, so panelToBody serves in both directions.
    return {a.m[0][0] * v.x + a.m[1][0] * v.y + a.m[2][0] * v.z, a.m[0][1] * v.x + a.m[1][1] * v.y + a.m[2][1] * v.z,
            a.m[0][2] * v.x + a.m[1][2] * v.y + a.m[2][2] * v.z};
}

} // namespace

void VntPmAeroPanel::updateOrientation()
{
    const double ci = std::cos(incidence), si = std::sin(incidence);
    const double cs = std::cos(sweep), ss = std::sin(sweep);
    const double cg = std::cos(dihedral), sg = std::sin(dihedral);
    double(&m)[3][3] = panelToBody.m;
    m[0][0] = cs * ci;
    m[0][1] = -ss * ci;
    m[0][2] = si;
    m[1][0] = sg * si * cs + cg * ss;
    m[1][1] = cg * cs - sg * si * ss;
    m[1][2] = -sg * ci;
    m[2][0] = sg * ss - cg * si * cs;
    m[2][1] = cg * si * ss + sg * cs;
    m[2][2] = cg * ci;
}

VntPmAeroPanel::ReferenceAir::ReferenceAir(const VntAircraftState& state, VntAtmosphere* atmosphere)
    : halfDensity(0.5 * Vnt::airDensityAt(atmosphere, state.altitude))
{
    // A state below the terrain elevation counts as standing on it: -2 m becomes 0.
    const double height = state.altitude - state.terrainQuery.elevation;
    groundHeight = height < 0.0 ? 0.0 : height;
}

void VntPmAeroPanel::calcPanelAirflow(const VntAircraftState& state, VntAtmosphere* atmosphere,
                                      const VntEngineModel* engine, const ReferenceAir& reference)
{
    calcLocalVelocity(state.bodyVelocity, state.bodyRates);
    bodyRates = state.bodyRates;

    const VntGeoPoint at = state.geoPointOfBody(position);
    const BtkVec3d wind = Vnt::airVelocityAt(atmosphere, at.latitude, at.longitude, at.altitude, state.terrainQuery);
    BtkVec3d v = localVelocity - transformVector(state.localToBody, wind);
    if (propwash > 0.0 && engine)
        v -= engine->slipstream * propwash;

    localVelocity = transformTransposed(panelToBody, v);
    const double speed = updateSpeed();
    const BtkVec3d& u = localVelocity;
    // The limits avoid dividing by zero and angles that jump about in near-still air. Alpha needs
    // about 0.084 m/s along x, so flow straight along z also gives 0.
    beta = speed >= 0.09 ? std::asin(u.y / speed) : 0.0;
    alpha = u.x * u.x >= 0.007 ? std::atan2(u.z, u.x) : 0.0;

    const double sigma = beta + sweep;
    const double ca = std::cos(alpha), sa = std::sin(alpha), cs = std::cos(sigma), ss = std::sin(sigma);
    double(&w)[3][3] = windAxes.m;
    // Without sweep, the first column is the unit vector of localVelocity whenever both angles
    // were computed.
    w[0][0] = cs * ca;
    w[0][1] = -ss * ca;
    w[0][2] = -sa;
    w[1][0] = ss;
    w[1][1] = cs;
    w[1][2] = 0.0;
    w[2][0] = cs * sa;
    w[2][1] = -sa * ss;
    w[2][2] = ca;
    windAxesSigma = sigma;
    windAxesCosSigma = cs;

    dynamicPressure = reference.halfDensity * (u.x * u.x + u.z * u.z);
    sideDynamicPressure = reference.halfDensity * u.y * u.y;
    groundHeight = reference.groundHeight;
}
