// The ground winch of a winch launch: a drum that reels the cable in under a speed
// controller and a power limit, the cable force on the glider's winch hook, the cable's
// release (by the pilot, automatically when it pulls from too far below the nose, on a
// break or when it runs out) and the free flight of the released cable end under its
// parachute until the drum has it in. Drawn as the cable's line and the parachute. A
// winch for another player's launch only mirrors that player's glider (updateCableEnd).
#pragma once

#include "aircraft/VntTowRope.h"
#include "base/BtkRefPtr.h"
#include "base/BtkVec3d.h"
#include "base/VntLowPass.h"
#include "engine/GngRenderNode.h"
#include "flight/VntPidController.h"

#include <cstdint>
#include <vector>

class GngTransform;
class VntAircraft;
class VntOptions;

class VntWinch : public GngRenderNode
{
public:
    explicit VntWinch(GngScene* scene);
    ~VntWinch() override;

    // Degrees and metres above the sphere of 6378000 m.
    void setPosition(double latitude, double longitude, double altitude);
    void setEcefPosition(const BtkVec3d& p);
    // Cable length L (m) to the glider's hook; the options' cable, parachute and drawing
    // values (defaults without a record), the parachute models and the first cable end.
    bool initialize(double cableLength, VntAircraft* glider, const VntOptions* options = nullptr);
    // Target speed (m/s) by delta, within 10 .. 250 m/s.
    void increaseSpeed(double delta);
    void decreaseSpeed(double delta);
    // One physics sub-step of dt seconds of the player's winch.
    void update(double dt, VntAircraft* glider);
    // The drawn cable from the cable end to the winch, relative to the scene origin.
    void updateCableShape(const BtkVec3d& sceneOrigin);
    // Another player's winch, once per frame: follows that player's glider while hooked,
    // then lets the cable end fall back to the winch.
    void updateCableEnd(VntAircraft* glider);
    void computeBound() override;
    void draw(GngCamera* camera, const GngMatrix& modelview) override;

    // The winch hook of an aircraft, earth-centred (m).
    static BtkVec3d winchHookPoint(const VntAircraft& aircraft);
    // The parachute's matrix: at the cable end relative to the scene origin, its x axis
    // from the winch towards the cable end, z along the vertical at the scene origin.
    GngMatrix parachuteMatrix() const;

    double cableLength = 1200.0;    // m paid out to the glider's hook
    double maxCableLength = 2400.0; // m; longer releases the cable
    double maxForce = 30000.0;      // N, break strength
    double lastStretch = 0.0;       // m, 0 while slack
    double springCoeff = 300.0;     // N/m
    double dampingCoeff = 100.0;    // N s/m
    int32_t segments = 7;
    int32_t pointCount = 0;
    bool broken = false;
    double lastUpdateTime = -1.0; // s, clock of the previous updateCableEnd
    VntLowPass forceFilter;
    std::vector<VntRopePoint> points;
    double latitude = 0.0, longitude = 0.0, altitude = 0.0; // deg, m
    double direction = 0.0; // deg, launch heading
    BtkVec3d position;      // m, earth-centred
    BtkVec3d cableEnd;      // m, earth-centred, where the parachute hangs
    BtkVec3d sceneOrigin;   // m, of the last updateCableShape
    BtkVec3d cableEndVelocity; // m/s, earth-centred
    float cableDirection[3] = {0.0f, 0.0f, 0.0f}; // unit, from the cable end towards the winch
    double targetSpeed = 30.5555558; // m/s (110 km/h)
    VntPidController speedController;
    double cableMass = 18.0;           // kg
    double cableMetricWeight = 0.015;  // kg/m
    double drumRatio = 1.0;            // m of cable per unit of drum speed
    double drumSpeed = 0.0;
    double drumInertia = 50.0;
    double maxPower = 223709.0; // W
    double power = 0.0;         // W
    double drumPull = 0.0;      // N
    bool started = false; // the cable has become taut
    bool running = false; // the speed control runs
    bool active = true;   // false ends the launch
    bool released = false;
    bool tracking = false;
    BtkRefPtr<GngTransform> parachuteOpen, parachuteClosed;
    bool firstUpdate = true;
    double parachuteLength = 10.0; // m from the glider's hook to the cable end

    // Of the last update, for tests.
    double stretch = 0.0;   // m
    double rawForce = 0.0;  // N
    double cableForce = 0.0; // N, filtered

private:
    // The unit vector from the earth's centre through the scene origin, pointing down;
    // through the winch before any shape was drawn.
    BtkVec3d downward() const;
    void stepDrum(double dt, const VntAircraft& glider, bool engaged, const BtkVec3d& towardsCableEnd);
    void releaseHook(VntAircraft& glider, const char* message);
};
