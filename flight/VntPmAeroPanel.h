// The common base of the panels of the panel aerodynamic model (wing and fuselage panels):
// a force generator with an orientation on the airframe that, before each force
// computation, finds the airflow it meets. That is the aircraft's motion at the panel's
// position, less the wind at the panel's own geographic position (so a thermal under one
// wing tip rolls the aircraft), less the propeller slipstream, in panel axes, with the
// panel's angle of attack, sideslip, dynamic pressures and height above the ground.
#pragma once

#include "flight/VntAircraftState.h"
#include "flight/VntForceGen.h"

#include <string>

class VntAircraftBase;
class VntAtmosphere;
class VntEngineModel;

class VntPmAeroPanel : public VntForceGen
{
public:
    VntPmAeroPanel() = default;
    ~VntPmAeroPanel() override = default;

    // panelToBody = Rx(dihedral) Ry(incidence) Rz(sweep).
    void updateOrientation();
    // What every panel of one evaluation takes at the aircraft's reference point, not at
    // its own: the air density and the height above the terrain.
    struct ReferenceAir
    {
        ReferenceAir(const VntAircraftState& state, VntAtmosphere* atmosphere);
        double halfDensity;  // kg/m^3, half the density at the state's altitude
        double groundHeight; // m, >= 0
    };

    // The airflow at the panel for this state (engine may be null).
    void calcPanelAirflow(const VntAircraftState& state, VntAtmosphere* atmosphere, const VntEngineModel* engine)
    {
        calcPanelAirflow(state, atmosphere, engine, ReferenceAir(state, atmosphere));
    }
    // The same with the reference values found once for all panels of the evaluation.
    void calcPanelAirflow(const VntAircraftState& state, VntAtmosphere* atmosphere, const VntEngineModel* engine,
                          const ReferenceAir& reference);
    // Sets force and moment (body axes, moment about the centre of gravity).
    virtual void compute(double dt, VntAircraftBase* aircraft) = 0;

    double meanChord = 0.0;           // m
    double groundHeight = 0.0;        // m of the aircraft above the terrain, >= 0
    double alpha = 0.0;               // rad, in panel axes
    double beta = 0.0;                // rad, in panel axes
    double dynamicPressure = 0.0;     // Pa, of the flow in the panel's x-z plane
    double sideDynamicPressure = 0.0; // Pa, of the flow along the panel's y axis
    double incidence = 0.0;           // rad, about the panel's y axis
    double sweep = 0.0;               // rad, about the panel's z axis
    double dihedral = 0.0;            // rad, about the panel's x axis
    double cl = 0.0, cd = 0.0, cm = 0.0; // of the last computation
    double deflection = 0.0;          // control deflection of the last computation
    double propwash = 0.0;            // share of the engine's slipstream the panel meets
    VntFrameMatrix windAxes;          // wind axes -> panel axes, of the last airflow
    // The windAxes angle beta + sweep and its cosine: a panel without sweep needs cos(beta)
    // again in its force computation.
    double windAxesSigma = 0.0, windAxesCosSigma = 1.0;
    VntFrameMatrix panelToBody;       // panel axes -> body axes
    std::string name = "(aero panel)";
    std::string gfxNode;              // model node that disappears when the panel breaks
    bool broken = false;
    double brokenDrag = 0.0;          // drag factor of a broken panel
};
