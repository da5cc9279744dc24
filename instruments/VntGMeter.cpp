/*
 * Filters the load factor, limits it to the dial's range and turns three needles through one angle
 * table. initialize has to fill the table and find the needles before update can move them. The
 * two memory values start at 1 g and spread as new extremes arrive.
 */
#include "instruments/VntGMeter.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "instruments/VntGaugeUnits.h"

#include <cstdio>

VntGMeter::VntGMeter(GngScene* scene) : VntInstrument(scene)
{
    // The lag starts at the 1 g of steady level flight, so the reading need not climb from 0
    // first.
    loadLag.value = 1.0;
    loadLag.tau = 0.5;
}

bool VntGMeter::initialize(const std::string& path, const float pos[3], double width, double height,
                           const std::vector<double>& args, const std::vector<double>& vals, double minimum,
                           double maximum)
{
    table.set(args, vals, "VntGMeter");
    lowerLimit = minimum;
    upperLimit = maximum;
    if (!loadModel(path, pos, width, height))
        return false;
    current_ = static_cast<GngTransform*>(findNode("curr_needle", GngTypeId::Transform));
    minimum_ = static_cast<GngTransform*>(findNode("min_needle", GngTypeId::Transform));
    maximum_ = static_cast<GngTransform*>(findNode("max_needle", GngTypeId::Transform));
    const char* missing = !current_ ? "curval" : !minimum_ ? "minval" : !maximum_ ? "maxval" : nullptr;
    if (missing) {
        std::fprintf(stderr, "VntGMeter error: couldn't find %s needle!\n", missing);
        return false;
    }
    return true;
}

void VntGMeter::update(double dt, VntFlightContext* flight)
{
    if (!flight || !flight->playerAircraft || !flight->viewAircraft)
        return;
    // The sign is turned round so that a z of -1 reads as 1 g. The filter runs before the limits,
    // so its state follows the load beyond the dial's range.
    double n = loadLag.step(-flight->viewAircraft->getLoadFactor().z, dt);
    n = VntGaugeUnits::clamp(n, lowerLimit, upperLimit);
    if (!table.ready())
        return;
    // n is already limited here: with an upper limit of 5, a peak of 7 g is remembered as 5.
    if (n > maximumMemory) {
        maximumMemory = n;
        rotateNeedle(maximum_.get(), table.lookup(n));
    }
    if (n < minimumMemory) {
        minimumMemory = n;
        rotateNeedle(minimum_.get(), table.lookup(n));
    }
    rotateNeedle(current_.get(), table.lookup(n));
}

void VntGMeter::mousePress(int, int, int, GngNode* hit)
{
    std::fprintf(stderr, "G-Meter clicked! (%s) -> reset \n ", hit ? hit->name().c_str() : "");
    minimumMemory = maximumMemory = 1.0;
}
