/*
 * Shows height above a reference on its needles and lets a mouse drag shift that reference.
 * mousePress() stores the starting x, mouseDrag() turns movement from it into settingOffset, and
 * the next update() subtracts that offset from the altitude.
 */
#include "instruments/VntAltimeter.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "instruments/VntGaugeUnits.h"

#include <cmath>
#include <cstdio>

VntAltimeter::VntAltimeter(GngScene* scene) : VntInstrument(scene)
{
    name_ = "Altimeter Transform";
}

bool VntAltimeter::initialize(const std::string& path, const float pos[3], double width, double height)
{
    if (!loadModel(path, pos, width, height))
        return false;
    hundred_ = static_cast<GngTransform*>(findNode("hundred needle", GngTypeId::Transform));
    thousand_ = static_cast<GngTransform*>(findNode("thousand needle", GngTypeId::Transform));
    tenThousand_ = static_cast<GngTransform*>(findNode("ten thousand needle", GngTypeId::Transform));
    if (!hundred_) {
        std::fprintf(stderr, "VntAltimeter error: couldn't find hundred needle!\n");
        return false;
    }
    if (!thousand_) {
        std::fprintf(stderr, "VntAltimeter error: couldn't find thousand needle!\n");
        return false;
    }
    return true;
}

void VntAltimeter::update(double, VntFlightContext* flight)
{
    const VntAircraft* aircraft = flight ? flight->viewAircraft : nullptr;
    if (!aircraft)
        return;
    // Cut to whole metres first, then to whole feet in imperial units: 100.7 m becomes 100 and
    // then 328.
    double h = std::trunc(aircraft->altitude - (double(aircraft->airfieldElevation) + settingOffset));
    if (VntGaugeUnits::imperial(flight))
        h = std::trunc(h * VntGaugeUnits::feetPerMetre);
    // A turn of each needle is ten of its units: 36 degrees a unit.
    rotateNeedle(hundred_.get(), std::fmod(h, 1000.0) / 100.0 * 36.0);
    // The height is not wrapped here, so these needles creep between marks: 2500 puts them at 90
    // and 9 degrees.
    rotateNeedle(thousand_.get(), h / 1000.0 * 36.0);
    rotateNeedle(tenThousand_.get(), h / 10000.0 * 36.0);
}

void VntAltimeter::mousePress(int x, int, int, GngNode* hit)
{
    lastDragX_ = x;
    std::fprintf(stderr, "Altimeter clicked! (%s)\n", hit ? hit->name().c_str() : "");
}

void VntAltimeter::mouseDrag(int x, int, GngNode*)
{
    // Five metres a pixel: dragging 10 pixels right lowers the reading by 50 m.
    settingOffset += 5.0 * (x - lastDragX_);
    // Moving the start along makes the next drag event count only its own movement.
    lastDragX_ = x;
}
