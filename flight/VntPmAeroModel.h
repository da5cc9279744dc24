// The strip (panel) aerodynamic model: the airframe cut into wing and fuselage panels,
// each with its own position, orientation, airfoil and control mixing. Every physics
// sub-step each panel finds its own airflow (with the wind at its own position) and its
// force and moment; the model sums them about the centre of gravity.
//
//   aero_coordinate_system = false   # true: positions after it are x aft, z up
//   reference_position = [ 0 0 0 ]   # m, added to the panel positions after it
//   airfoil { ... }                  # VntPmAirfoil; before the panels that name it
//   wing { ... }                     # a whole surface laid out into panels (layoutWing)
//   wingpanel { ... }                # one VntPmWingPanel
//   fuselage { ... }                 # VntPmFuselagePanel
//
// A "wing" block (nothing of it enters the aircraft digest):
//
//   wing {
//     name = main wing
//     position = [ 0 0 0 ]              # m, body axes, added to every panel
//     geom_y = [ 0 3.2 6.6 8.5 ]        # m, stations outward
//     geom_x = [ 0 -0.04 -0.1 -0.2 ]    # m, leading edge at each station
//     geom_chord = [ 1.15 1.02 0.75 0.4 ]
//     geom_dihedral = [ 3 3 4 0 ]       # deg, of the segment outward of each station
//     geom_alpha = [ 1.5 1 0.5 -0.5 ]   # deg, incidence at each station
//     geom_airfoil = [ wing wing wing wing ]
//     ctrl_y = [ 0.6 4.8 8.5 ]          # m, control zone boundaries
//     ctrl_aileron_mix = [ 0 1 ]        # ... one value per zone for every ctrl_ key
//     spoiler_y_inner = 1.6             # m; giving it enables the spoiler
//     spoiler_y_outer = 2.9
//     spoiler_height = 0.15
//     spoiler_liftdest = 0.5
//     spoiler_cd = 1.2
//     mirror = true                     # also make the panels at -y
//   }
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngGroup.h"
#include "flight/VntAeroModel.h"
#include "flight/VntForceVisual.h"
#include "flight/VntPmAeroPanel.h"
#include "flight/VntPmAirfoil.h"

#include <memory>
#include <string>
#include <vector>

class BtkCfgFile;

class VntPmAeroModel : public VntAeroModel
{
public:
    VntPmAeroModel() = default;
    ~VntPmAeroModel() override = default;

    // Reads the aero file, feeding the aircraft's digest; false after a log line.
    bool initialize(const std::string& path, VntAircraftBase* aircraft) override;
    void compute(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere) override;
    // The group of force arrows, one per panel, made on the first call.
    GngNode* visual(GngScene* scene) override;
    void createVisual(GngScene* scene);

    // The first airfoil of exactly that name, or null.
    VntPmAirfoil* findAirfoil(const std::string& airfoilName) const;
    // Reads a "wing" block after its opening line and appends its panels.
    bool layoutWing(BtkCfgFile& file);
    // A position read from the file in body axes: flipped while the aero-coordinate flag
    // is set, then moved by the reference position.
    BtkVec3d toBodyPosition(const BtkVec3d& filePosition) const;

    std::vector<std::unique_ptr<VntPmAeroPanel>> panels;   // in file order
    std::vector<std::unique_ptr<VntPmAirfoil>> airfoils;   // in file order; panels point into it
    std::vector<BtkRefPtr<VntForceVisual>> forceVisuals;   // empty until visual(); one per panel
    BtkRefPtr<GngGroup> visualGroup;

private:
    // An airfoil, wingpanel, fuselage or wing block opening on this line; false when
    // such a block is refused. Other lines are left alone.
    bool readBlock(BtkCfgFile& file, char* line, MD5* digest);
};
