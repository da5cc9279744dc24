// Another player's aircraft in a multiplayer flight. It computes no forces: each received
// state is dead-reckoned to this aircraft's estimate of the server time, and the difference
// to where the aircraft is now is spread over the next 20 (near the ground) or 50 physics
// sub-steps, while the aircraft keeps moving with the received accelerations. Controls,
// gear, canopy, water valve and tow hook follow the messages.
#pragma once

#include "aircraft/VntAircraft.h"
#include "aircraft/VntMPState.h"
#include "flight/VntQuaternion.h"

#include <cstdint>
#include <string>

class VntMPAircraft : public VntAircraft
{
public:
    explicit VntMPAircraft(const std::string& aircraftId);
    ~VntMPAircraft() override;

    // On the simulation thread for every state of this player; a state with a non-finite
    // value or a position off the earth is dropped with a log line.
    void applyState(const VntMPState& state);
    void update(double dt, VntFlightContext* flight) override;
    // The kinematic step: the received accelerations plus the running correction.
    void predict(double dt, VntFlightContext* flight);

    // s between the newest state and the clock; above staleAge the player counts as gone.
    double dataAge() const { return clock - lastState.time; }
    bool isStale() const { return lastState.time < 0.0 || dataAge() > staleAge; }
    bool isSimulated() const override { return false; }

    static constexpr double staleAge = 20.0;       // s
    static constexpr double reckoningStep = 0.02;  // s
    static constexpr int maxReckoningSteps = 100;  // 2 s
    static constexpr int nearGroundSteps = 20, airborneSteps = 50;
    static constexpr double nearGroundHeight = 50.0; // m above the terrain

    VntMPState lastState;
    double latitudeStep = 0.0, longitudeStep = 0.0, altitudeStep = 0.0; // per correction step
    VntQuaternion attitudeStep{0.0, 0.0, 0.0, 1.0};
    BtkVec3d velocityStep, rateStep;
    int32_t correctionSteps = 0;
    double clock = 0.0; // s, this aircraft's estimate of the server time of day
    std::string nick = "??";
    int32_t playerId = -1;
    bool towplane = false; // a remote player's towplane

private:
    void applyFirstState(const VntMPState& state);
    // Controls and switches from the state; animate for every state after the first.
    void applyControls(const VntMPState& state, bool animate);
    void setGear(bool down, bool animate);
};
