/*
 * Turns the ring node of a loaded compass model against the aircraft's heading. Initialisation
 * loads the model and finds the ring; each update rewrites the ring's matrix, so updates may start
 * only once initialisation has succeeded.
 */
#include "instruments/VntCompass.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"

#include <cmath>
#include <cstdio>

VntCompass::VntCompass(GngScene* scene) : VntInstrument(scene) {}

bool VntCompass::initialize(const std::string& path, const float pos[3], double size)
{
    if (!loadModel(path, pos, size, size))
        return false;
    ring_ = static_cast<GngTransform*>(findNode("compass_ring", GngTypeId::Transform));
    if (!ring_) {
        std::fprintf(stderr, "VntCompass error: couldn't find compass ring!\n");
        return false;
    }
    return true;
}

void VntCompass::update(double, VntFlightContext* flight)
{
    const VntAircraft* aircraft = flight ? flight->viewAircraft : nullptr;
    if (!aircraft)
        return;
    const double a = -aircraft->heading; // rad
    const float c = float(std::cos(a)), s = float(std::sin(a));
    GngMatrix& m = ring_->matrix;
    m.makeIdentity();
    // For a heading of 90 degrees a is -pi/2, so c is about 0 and s is -1, and the off-diagonal
    // cells become 1 and -1.
    m.at(0, 0) = c;
    m.at(0, 1) = -s;
    m.at(1, 0) = s;
    m.at(1, 1) = c;
    // The cells are written directly, so the kind is set here to match them.
    m.kind = GngKind::rotation;
    ring_->dirtyBound();
}
