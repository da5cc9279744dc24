// The body of the aircraft in the panel aerodynamic model: frontal drag from a table over
// the airspeed scaled for the aircraft's mass, side and normal drag, the drag of the
// extended landing gear, the destabilising pitching and yawing moments of a body in a
// skewed flow, and a simple damping of all three rotations. Its panel axes are the body
// axes. The drag table is "<data>/airfoils/<cd_front>.cdb" (binary) or ".cd" (text),
// a VntInterpTable of the coefficient over the scaled airspeed (m/s).
//
//   fuselage {
//     position = [ 0.5 0 0 ]   # m, body axes (see aero_coordinate_system)
//     ref_area = 1             # m^2
//     ref_volume = 1
//     cd_front = vtr-fuselage  # drag table name
//     cd_side = 0.4
//     cd_top = 0.6
//     cd_landinggear = 0.01
//     k_y = 0.02               # skewed-flow pitching moment factor
//     k_z = 0.02               # skewed-flow yawing moment factor
//     alpha_fuselage = 0       # deg, fuselage axis against body x
//   }
//
// The forces use a fixed sea-level density and no factor 1/2: the coefficients are
// tuned for that.
#pragma once

#include "base/VntInterpTable.h"
#include "flight/VntPmAeroPanel.h"

#include <cmath>

class BtkCfgFile;
class MD5;
class VntPmAeroModel;

class VntPmFuselagePanel : public VntPmAeroPanel
{
public:
    VntPmFuselagePanel() = default;
    ~VntPmFuselagePanel() override = default;

    bool read(BtkCfgFile& file, VntPmAeroModel* model, MD5* digest);
    void compute(double dt, VntAircraftBase* aircraft) override;

    static constexpr double seaLevelDensity = 1.225; // kg/m^3

    double refArea = 1.0;   // m^2
    double refVolume = 1.0; // of the moment terms
    double kY = 0.0, kZ = 0.0;
    double alphaFuselage = 0.0; // rad
    double cdSide = 0.0, cdTop = 0.0, cdLandingGear = 0.0;
    VntInterpTable dragTable; // frontal drag coefficient by scaled airspeed (m/s)
    double cdFront = 0.0;     // of the last step
    double frontDrag = 0.0, sideForce = 0.0, normalForce = 0.0; // N, of the last step

private:
    double cachedAlphaFuselage = std::nan(""); // the angle cosAlphaFuselage and sinAlphaFuselage belong to
    double cosAlphaFuselage = 1.0, sinAlphaFuselage = 0.0;

    bool loadDragTable(const std::string& tableName, MD5* digest);
};
