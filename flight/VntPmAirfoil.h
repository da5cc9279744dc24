// The aerodynamic coefficients of one airfoil as the wing panels use them: lift, drag and
// pitching moment by control deflection and angle of attack, corrected from the section
// to a wing of the record's aspect ratio (induced angle and induced drag). The data come
// from a polar file, which is extended over the whole circle with a flat-plate model of
// the deep stall, or from three ready tables (binary ".clb/.cdb/.cmb" or text ".cl/.cd/.cm").
//
// Block of the aero file:              Polar file "<data>/airfoils/<profile>.polar":
//   airfoil {                            set {
//     name = wing                          deflection = 0        # the panels' delta unit
//     profile = vtr-wing                   alpha_stall = 0.23    # rad, 0 = last point
//     k = 1.1                              alpha_stall_neg = 0   # rad, 0 = first point
//     aspectratio = 19                     re = 1.5e6            # read, not used
//     meanchord = 0.9                      p = [ -10 -0.65 0.0150 -0.080 ]  # deg, cl, cd, cm
//     cd_adjust = 0                        ...
//     cl_adjust = 1                      }
//   }                                    set { deflection = 10 ... }  # ascending deflections
#pragma once

#include "base/VntInterpTable2D.h"

#include <string>

class BtkCfgFile;
class MD5;

class VntPmAirfoil
{
public:
    VntPmAirfoil() = default;

    // Reads the block after its opening line and then the airfoil's data files, feeding
    // the digest; false with a log line on a malformed block or unusable data.
    bool read(BtkCfgFile& file, MD5* digest);

    // Coefficients at the angle of attack (rad) and deflection; also kept in cl, cd, cm.
    void lookup(double alpha, double deflection);

    std::string name;
    std::string profile;
    double k = 1.0;           // induced drag factor: cdi = k cl^2 / (pi aspectRatio)
    double aspectRatio = 0.0; // of the wing the correction assumes; the block must give it
    double meanChord = 0.0;   // m, read and digested only
    double cdAdjust = 0.0;    // added to every drag coefficient
    double clAdjust = 1.0;    // factor on every lift coefficient, 0..2
    double cl = 0.0, cd = 0.0, cm = 0.0; // of the last lookup

    // key = deflection, curve argument = angle of attack (rad)
    VntInterpTable2D clTable, cdTable, cmTable;

    // Drag coefficient of the flat-plate deep stall at this aspect ratio.
    static double maximumDrag(double aspectRatio) { return 1.11 + 0.018 * aspectRatio; }

private:
    bool readPolar(BtkCfgFile& polar, const std::string& path, MD5* digest);
    bool readPolarSet(BtkCfgFile& polar, const std::string& path, MD5* digest);
    bool readTables(MD5* digest);
    void correctTo3D();
    // True when every curve of the three tables can be looked up (strictly ascending angles).
    bool tablesAscend() const;
    bool dataPath(const char* extension, std::string& path) const;
};
