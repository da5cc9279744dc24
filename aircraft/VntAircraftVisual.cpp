#include "aircraft/VntAircraftVisual.h"

#include "engine/GngNode.h"

VntAircraftVisual::VntAircraftVisual() = default;
VntAircraftVisual::~VntAircraftVisual() = default;

bool VntAircraftVisual::setExteriorModel(GngGroup* exterior, VntAircraft*)
{
    root = exterior;
    model = exterior;
    return exterior != nullptr;
}

bool VntAircraftVisual::setInteriorModel(GngGroup* interior, VntAircraft*)
{
    root = interior;
    return interior != nullptr;
}

void VntAircraftVisual::bindGearNodes(VntAircraft*) {}
void VntAircraftVisual::animate(VntAircraft*) {}
void VntAircraftVisual::update(double) {}
void VntAircraftVisual::setCenterOfGravity(const BtkVec3d&) {}
void VntAircraftVisual::setWingFlex(double) {}
void VntAircraftVisual::setRegistration(const std::string&, const float*, int, GngFont*) {}
void VntAircraftVisual::setCompId(const std::string&, const float*, int, GngFont*) {}
void VntAircraftVisual::extendGear() {}
void VntAircraftVisual::retractGear() {}
void VntAircraftVisual::openCanopy() {}
void VntAircraftVisual::closeCanopy() {}
void VntAircraftVisual::setEngineExtended(bool) {}

void VntAircraftVisual::hideNodes(const std::string& nodeName)
{
    if (!root)
        return;
    GngNodeList found;
    root->findAllByName(nodeName, found);
    for (auto& node : found)
        node->hidden = true;
}

void VntAircraftVisual::setShadowVisible(bool visible)
{
    if (shadow)
        shadow->active = visible;
}
