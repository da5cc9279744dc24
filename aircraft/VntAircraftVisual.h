// One of an aircraft's two models bound to the simulation: the exterior (seen from
// outside, placed at the aircraft by a geographic node, with its ground shadow and the
// registration textures) or the cockpit (with the canopy reflection values). Each frame
// the aircraft lets it move the model's animated parts from the controls and the engine.
// This first form holds the models and runs the start and damage operations the aircraft
// calls; node binding and animation fill it in.
#pragma once

#include "base/BtkRefPtr.h"
#include "base/BtkVec3d.h"
#include "engine/GngGroup.h"
#include "terrain/GgGeoGfxNode.h"
#include "terrain/GgShadowObject.h"

#include <string>

class GngFont;
class VntAircraft;

class VntAircraftVisual
{
public:
    VntAircraftVisual();
    ~VntAircraftVisual();
    VntAircraftVisual(const VntAircraftVisual&) = delete;
    VntAircraftVisual& operator=(const VntAircraftVisual&) = delete;

    bool setExteriorModel(GngGroup* model, VntAircraft* aircraft);
    bool setInteriorModel(GngGroup* model, VntAircraft* aircraft);
    void bindGearNodes(VntAircraft* aircraft);
    void animate(VntAircraft* aircraft);
    void update(double dt);
    void setCenterOfGravity(const BtkVec3d& point);
    // Every "wing flex control" node gets the value.
    void setWingFlex(double value);
    // Text textures of the registration (width 256) and the competition id (width 128);
    // no font means the shared registration font.
    void setRegistration(const std::string& text, const float rgba[4], int width, GngFont* font);
    void setCompId(const std::string& text, const float rgba[4], int width, GngFont* font);

    void extendGear();
    void retractGear();
    void openCanopy();
    void closeCanopy();
    // Engine-retract nodes to 1 (extended) or 0 at once.
    void setEngineExtended(bool extended);
    // Hides every node of the model named so (a broken part).
    void hideNodes(const std::string& nodeName);

    // No model, or its top node hidden.
    bool isHidden() const { return !root || root->hidden; }
    void setShadowVisible(bool visible);

    BtkRefPtr<GngGroup> root;          // top node of the visual
    BtkRefPtr<GngGroup> model;         // the loaded exterior model
    BtkRefPtr<GgGeoGfxNode> geoNode;   // exterior: places the model at the aircraft
    BtkRefPtr<GgShadowObject> shadow;  // exterior, optional
    float canopyAlpha = 0.1f;
    float canopyRefPoint[3] = {0.0f, 0.0f, 0.0f}; // m, body axes
};
