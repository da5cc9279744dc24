// The aerodynamic model of a whole airframe: the panel (strip) model or the linear
// stability-derivative model. Each physics sub-step compute() sets the total aerodynamic
// force (N) and moment (N m) in body axes for the aircraft's state, controls and air.
#pragma once

#include "base/BtkVec3d.h"

#include <string>

class VntAircraftBase;
class VntAtmosphere;
class GngNode;
class GngScene;

class VntAeroModel
{
public:
    VntAeroModel() = default;
    virtual ~VntAeroModel() = default;
    VntAeroModel(const VntAeroModel&) = delete;
    VntAeroModel& operator=(const VntAeroModel&) = delete;

    virtual void compute(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere) = 0;
    // Reads the aerodynamic file; false with a log line when it cannot be used.
    virtual bool initialize(const std::string& path, VntAircraftBase* aircraft) = 0;
    // A scene node of the scene that shows the model, or none.
    virtual GngNode* visual(GngScene* scene) { return nullptr; }

    BtkVec3d force;             // N, body axes
    BtkVec3d moment;            // N m, body axes
    BtkVec3d referencePosition; // m, set by the panel model's file
    bool aeroCoordinateSystem = false;
};
