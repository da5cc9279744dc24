// The aircraft's total mass, centre of gravity and principal moments of inertia,
// recomputed every physics sub-step from its mass elements (fixed masses and seats, water
// ballast tanks, fuel tanks). Read from the aircraft's mass file; the user's per-aircraft
// options then set seat masses and water and fuel levels. Positions in body axes (m).
//
//   mass {                      # the airframe
//     mass = 250
//     position = [ 0 0 0 ]
//     inertia = [ 1200 600 1700 ]
//   }
//   seat {
//     name = Pilot
//     mass = 90
//     position = [ 1 0 0.2 ]
//   }
//   water { ... }               # see VntAircraftMassElementWaterballast
//   fuel { ... }                # see VntAircraftMassElementFuel
#pragma once

#include "base/BtkVec3d.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BtkCfgFile;
class VntAircraftBase;
class VntAircraftMassElement;
class VntAtmosphere;

class VntAircraftMass
{
public:
    VntAircraftMass();
    ~VntAircraftMass();
    VntAircraftMass(const VntAircraftMass&) = delete;
    VntAircraftMass& operator=(const VntAircraftMass&) = delete;

    // Reads the mass file, feeding the aircraft's digest. False with a log line when the
    // file cannot be opened, an element is malformed or there is no structure element.
    bool initialize(const std::string& path, VntAircraftBase* aircraft);

    // One user-option block of the open file, after its opening line.
    bool setFuel(BtkCfgFile& file);
    bool setSeat(BtkCfgFile& file);
    bool setWater(BtkCfgFile& file);

    // Per physics sub-step: element updates, sums, centre of gravity and inertias.
    void update(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere);
    // Per rendered frame: the water spray.
    void updateVisual(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere);
    void clear();

    std::vector<std::unique_ptr<VntAircraftMassElement>> elements; // in file order
    double totalMass = 300.0;     // kg
    double referenceMass = 300.0; // kg, the structure as read, before user options
    double inverseMass = 0.0;     // 1/kg
    double ixx = 0.0, iyy = 0.0, izz = 0.0; // kg m^2 about the centre of gravity
    BtkVec3d centreOfGravity;     // m, body axes
    double waterMass = 0.0, waterCapacity = 0.0; // kg
    double fuelMass = 0.0, fuelCapacity = 0.0;   // kg
    int32_t structureCount = 0;
    int32_t waterTankCount = 0;
    int32_t maxWaterValve = 0;
    int32_t fuelTankCount = 0;
    int32_t maxFuelTank = 0;
    int32_t emptyFuelTanks = 0; // fuel tanks found empty in the running update

private:
    enum class OptionKind { Fuel, Seat, Water };
    bool applyOption(BtkCfgFile& file, OptionKind kind);
    void sumContents();
};
