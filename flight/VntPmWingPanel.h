// One strip of a lifting surface (wing, tailplane or fin) in the panel aerodynamic model.
// Each step it mixes the control positions into the deflection of its control surface,
// looks up its airfoil at its local angle of attack and that deflection, adds ground
// effect, sideslip drag, flutter, stall buffet and airbrake or spoiler effects, and makes
// a force and a moment about the centre of gravity. It also carries the airframe's
// strength: when its lagged lift per area exceeds what the g limits allow it breaks off,
// with the panels it names, and from then on makes only drag.
//
//   wingpanel {
//     name = left aileron
//     airfoil = wing              # an airfoil block earlier in the file
//     gfx_node = LeftAileron      # model node hidden when the panel breaks
//     dep_panels = [ left_tip ]   # break together with this one
//     area = 1.2                  # m^2
//     meanchord = 0.6             # m
//     position = [ -0.2 -6.5 -0.3 ]  # m, body axes (see aero_coordinate_system)
//     alpha = 1                   # deg, incidence
//     dihedral = 3                # deg
//     sweep = 0                   # deg
//     delta_max = 20              # deflection limits in the airfoil's deflection unit
//     delta_min = -20
//     aileron_mix = 1
//     aileron_delta = 30          # total range, split by the differential
//     aileron_diff = 1.5
//     brake_on = 1                # an airbrake on this panel
//     brake_surface = 0.2         # m^2
//     brake_cd = 1.5
//     brake_liftdest = 0.5
//   }
#pragma once

#include "base/VntLowPass.h"
#include "flight/VntPmAeroPanel.h"

#include <cstdint>
#include <string>
#include <vector>

class BtkCfgFile;
class MD5;
class VntPmAeroModel;
class VntPmAirfoil;
class VntAircraftControls;

class VntPmWingPanel : public VntPmAeroPanel
{
public:
    VntPmWingPanel();
    // For the automatic wing layout (angles in radians).
    VntPmWingPanel(const BtkVec3d& position, double area, double incidence, double sweep, double dihedral,
                   double meanChord, double deltaMax, double deltaMin, double deltaNeutral, double aileronMix,
                   double aileronDelta, double flapPos, double flapNeg, int32_t flapCtrl, double diffPos,
                   double diffNeg, double elevatorMix, double brakeMix, double rudderMix, double throttleMix,
                   double flapMix, int32_t brakeOn, double brakeSurface, double brakeHeight, double brakeLiftdest,
                   double brakeCd, int32_t brakeSuperp, VntPmAirfoil* airfoil);
    ~VntPmWingPanel() override = default;

    // Reads the block after its opening line; false with a log line on bad input.
    bool read(BtkCfgFile& file, VntPmAeroModel* model, MD5* digest);
    void compute(double dt, VntAircraftBase* aircraft) override;

    double area = 1.0;          // m^2
    double deltaMax = 0.0, deltaMin = 0.0, deltaNeutral = 0.0;
    double aileronMix = 0.0;
    double aileronDelta = 0.0;  // total aileron range, split by the differential
    double flapPos = 0.0, flapNeg = 0.0; // follows the notch table when flapPos > flapNeg
    int32_t flapCtrl = 0;       // flap group in the controls' notch table
    double diffPos = 1.0;       // aileron differential at flap lever 1
    double diffNeg = 1.0;       // aileron differential at flap lever 0
    double elevatorMix = 0.0, brakeMix = 0.0, rudderMix = 0.0, throttleMix = 0.0, flapMix = 0.0;
    int32_t brakeOn = 0;        // non-zero: an airbrake or spoiler on this panel
    double brakeSurface = 0.0;  // m^2
    double brakeHeight = 0.0;   // m, stored only
    double brakeLiftdest = 0.0; // share of the lift destroyed at full airbrake
    double brakeCd = 1.5;
    int32_t brakeSuperp = 0;    // non-zero: carries only the airbrake's effect
    VntPmAirfoil* airfoil = nullptr; // not owned
    double sideCd = 0.0;
    double groundEffect = 0.0;  // drag coefficient removed in the last step
    VntLowPass loadFilter;      // of the lift per area, N/m^2
    double flutterPhase = 0.0;  // rad
    std::vector<std::string> depPanels;
    double lift = 0.0, drag = 0.0; // N, wind axes, of the last step
    double pitchMoment = 0.0;      // N m

private:
    double mixDeflection(const VntAircraftControls& controls) const;
    void checkStrength(double dt, double liftForce, VntAircraftBase* aircraft);
};
