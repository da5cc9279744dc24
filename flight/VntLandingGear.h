// The set of an aircraft's wheels and skids, read from its gear file. Once per physics
// sub-step near the ground it finds which parts touch the terrain, lets each of them
// compute its force, sums their forces and moments (body axes, about the centre of
// gravity), and destroys the aircraft when the filtered total exceeds the impact limit.
// Block values marked * carry over from the previous block when a block omits them:
//
//   aero_coordinate_system = false   # true: positions after it are given x aft, z up
//   reference_position = [ 0 0 0 ]   # added to the positions of the blocks after it
//   impact_limit = 60000             # N; 0 switches the impact test off
//   gear_part {
//     name = Main wheel
//     pos = [ 0 0 0.35 ]             # axle; the contact point is radius below it
//     radius = 0.19
//     c_comp = 80000                 # * N/m
//     c_damp = 3000                  # * N s/m
//     max_comp = 0.15                # * m
//     r_static = 0.9                 # * side force coefficient
//     r_kinetic = 0.03               # * rolling friction coefficient
//     r_brake = 0.6                  # * added by the wheel brake
//     steer_angle = 0                # * deg at full rudder
//     load_limit = 40000             # N; 0 = unbreakable
//     critical = false
//     gfx_node = MainWheel
//     steerable = false
//     drivable = false
//     retractable = true
//   }
#pragma once

#include "base/BtkVec3d.h"
#include "base/VntLowPass.h"
#include "flight/VntGearPart.h"

#include <string>
#include <vector>

class VntAircraftBase;
class VntTerrainSurface;

class VntLandingGear
{
public:
    VntLandingGear() { impactFilter.tau = 0.2; }

    // False with a log line when the file cannot be opened or a position is malformed;
    // a file without parts is valid.
    bool readConfig(const std::string& path, VntAircraftBase* aircraft);
    void update(double dt, VntAircraftBase* aircraft, VntTerrainSurface* terrain);
    void setRetracted(bool isRetracted);
    // The first part of that exact name, or null.
    VntGearPart* findPart(const std::string& partName);

    std::vector<VntGearPart> parts; // in file order
    BtkVec3d force;  // N, body axes
    BtkVec3d moment; // N m, body axes, about the centre of gravity
    double gearHeight = 0.0; // m below the reference point reached by the lowest wheel
    bool hasRetractableParts = false;
    VntLowPass impactFilter;
    double impactLimit = 0.0; // N; 0 switches the impact test off
    BtkVec3d referencePosition;
    bool aeroCoordinateSystem = false;
};
