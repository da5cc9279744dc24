// One of an aircraft's two models bound to the simulation: the exterior (seen from
// outside, placed at the aircraft by a geographic node, with its ground shadow and the
// registration textures) or the cockpit (with the canopy reflection). Binding finds the
// animated parts once by name; each frame the aircraft lets it move them from the
// controls, the engine and the gear. Node names the binding looks for, as words in an
// animation node's name: "aileron control", "elevator control", "rudder control", "flaps
// control", "gear control", "trim control", "water control", "propeller control",
// "airbrake control", "wing flex control", "throttle control", "propeller pitch control",
// "engine retract control", "canopy control", "engine door control front left" (and
// front right, rear left, rear right); "roll_", "susp_" and "steer_" + a gear part's name;
// and by exact name "stick_aileron", "stick_elevator", "prop_moving", "prop_stopped",
// "instrument panel root", "canopy inside", "registration_fuselage", "registration_wing",
// "comp_tail", "comp_wing".
#pragma once

#include "base/BtkRefPtr.h"
#include "base/BtkVec3d.h"
#include "engine/GngAnimationNode.h"
#include "engine/GngGroup.h"
#include "engine/GngTexture.h"
#include "engine/GngTransform.h"
#include "terrain/GgGeoGfxNode.h"
#include "terrain/GgShadowObject.h"

#include <string>
#include <vector>

class GngFont;
class VntAircraft;
class VntGearPart;
class VntOptions;

using VntAnimationList = std::vector<BtkRefPtr<GngAnimationNode>>;

// The animated nodes of one landing-gear part.
struct VntGearNodes
{
    VntAnimationList roll, suspension, steering;
    const VntGearPart* part = nullptr;
};

class VntAircraftVisual
{
public:
    // A timed 0..1 movement of a group of nodes (gear, canopy, engine retract).
    struct Animation
    {
        int state = 0; // 0 idle, 1 and 2 the two directions
        double elapsed = 0.0; // s
        double duration = 2.0; // s
    };

    VntAircraftVisual();
    ~VntAircraftVisual();
    VntAircraftVisual(const VntAircraftVisual&) = delete;
    VntAircraftVisual& operator=(const VntAircraftVisual&) = delete;

    bool setExteriorModel(GngGroup* model, VntAircraft* aircraft);
    bool setInteriorModel(GngGroup* model, VntAircraft* aircraft);
    bool bindNodes(VntAircraft* aircraft);
    void bindGearNodes(VntAircraft* aircraft);
    void animate(VntAircraft* aircraft);
    void update(double dt);
    void setCenterOfGravity(const BtkVec3d& point);
    // Every "wing flex control" node gets the value.
    void setWingFlex(double value);
    // Text textures of the registration (width 256) and the competition id (width 128);
    // no font means the shared registration font. False when none was made.
    bool setRegistration(const std::string& text, const float rgba[4], int width, GngFont* font);
    bool setCompId(const std::string& text, const float rgba[4], int width, GngFont* font);
    void addToPanelRoot(GngNode* node);

    // The reflection pass renders the outside into the canopy texture between these.
    bool beginCanopyRender();
    bool endCanopyRender();
    // Without frame buffers: the lower-left n x n pixels of the frame buffer.
    void copyCanopyTexture(int n);
    void setCanopyInsideVisible(bool visible);

    void extendGear();
    void retractGear();
    void openCanopy();
    void closeCanopy();
    // Engine-retract nodes to 1 (extended) or 0 at once.
    void setEngineExtended(bool extended);
    void extendEngine() { setEngineExtended(true); }
    void retractEngine() { setEngineExtended(false); }
    // Hides every node of the model named so (a broken part).
    void hideNodes(const std::string& nodeName);

    // No model, or its top node hidden.
    bool isHidden() const { return !root || root->hidden; }
    void setShadowVisible(bool visible);

    BtkRefPtr<GngGroup> root;          // top node of the visual
    BtkRefPtr<GngTransform> cgTransform; // holds the content, shifted by the centre of gravity
    BtkRefPtr<GngGroup> model;         // the loaded exterior model
    BtkRefPtr<GgGeoGfxNode> geoNode;   // exterior: places the model at the aircraft
    BtkRefPtr<GgShadowObject> shadow;  // exterior, optional
    const VntOptions* options = nullptr; // none: the defaults

    VntAnimationList aileron, elevator, rudder, flaps, gear, trim, water, propeller, airbrake, wingFlex, throttle,
        propellerPitch, engineRetract, canopy, doorFrontLeft, doorFrontRight, doorRearLeft, doorRearRight;
    std::vector<VntGearNodes> gearNodes;
    BtkRefPtr<GngAnimationNode> stickAileron, stickElevator;
    BtkRefPtr<GngNode> propMoving, propStopped, canopyInside;
    BtkRefPtr<GngGroup> panelRoot;

    BtkRefPtr<GngTexture> canopyTexture;
    float canopyAlpha = 0.1f;
    float canopyRefPoint[3] = {0.0f, 0.0f, 0.0f}; // m, body axes
    bool canopyReflection = true;
    bool canopyFboFailed = false;
    // Asks the reflection pass to redraw the canopy texture once (reflection mode 1).
    bool canopyRefreshRequested = true;

    double propAngle = 0.0; // rad from the engine, then the fraction of a revolution
    double propSpeed = 0.0; // rad/s
    Animation gearAnimation, canopyAnimation, engineAnimation{0, 0.0, 4.0};

private:
    void bindCanopy();
    bool applyText(const char* what, const std::string& text, const char* const names[2], const float rgba[4],
                   int width, int height, GngFont* font);
};
