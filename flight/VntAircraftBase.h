// The aircraft as its flight-dynamics parts see it: its state, the controls record they
// follow, the mass model and engine they consult, the digest their readers feed, its load
// factor, and the events a part reports (impact, structural damage). The simulated
// aircraft derives from it and owns the objects these pointers name; tests use a fake.
#pragma once

#include "base/BtkVec3d.h"
#include "base/MD5.h"
#include "flight/VntAircraftState.h"

#include <string>

class VntAeroModel;
class VntAircraftConfig;
class VntAircraftControls;
class VntAircraftMass;
class VntAtmosphere;
class VntEngineModel;

class VntAircraftBase : public VntAircraftState
{
public:
    VntAircraftBase() = default;
    virtual ~VntAircraftBase() = default;
    VntAircraftBase(const VntAircraftBase&) = delete;
    VntAircraftBase& operator=(const VntAircraftBase&) = delete;

    // Load factor in g, body axes: (0, 0, -1) in level flight and while inactive.
    virtual BtkVec3d getLoadFactor() const = 0;
    // A crash: the aircraft is destroyed.
    virtual void impact() = 0;
    // A part broke: hide its model node (when named) and tell the pilot.
    virtual void structuralDamage(const std::string& partName, const std::string& nodeName) = 0;

    // Fuel the engine draws from the tanks (kg/s); false when the engine burns no tank fuel
    // (only a combustion engine does).
    virtual bool engineFuelFlow(double& kgPerSecond) const;
    // False for aircraft that are not simulated (multiplayer, replayed, tracked): their
    // water spray follows the valve alone.
    virtual bool isSimulated() const { return true; }
    // Air velocity (m/s, north-east-down) that carries the water spray away.
    virtual BtkVec3d sprayWind(VntAtmosphere* atmosphere);
    // Emits count particles of water spray between two earth-centred points.
    virtual void emitWaterSpray(int count, const BtkVec3d& from, const BtkVec3d& to, const BtkVec3d& velocity) {}

    VntAircraftControls* controls = nullptr; // none when the aircraft has no controls file
    VntAircraftMass* massModel = nullptr;
    VntEngineModel* engine = nullptr;        // none for an aircraft without engine
    VntAircraftConfig* config = nullptr;     // structural limits and speed polar
    VntAeroModel* aeroModel = nullptr;
    MD5 digest;                              // over the aircraft's definition values
};
