// The retractable mast of a self-launching electric engine and its doors, driven by the
// throttle alone: above the extend threshold the doors open (1 s) and the mast comes out
// (11 s); below it the propeller parks and the mast goes in (22 s) before the doors close.
// The engine and its multiplayer animation share this state machine; the mast state is
// kept in the engine's four mast flags.
#pragma once

class VntEngineModel;

class VntElectricEngineMast
{
public:
    enum class Action { None, Park, Run };

    // The end positions and the mast's travel for one step; with the mast out, whether
    // the propeller parks or the motor runs.
    Action step(double dt, double throttle, double potExtend, VntEngineModel& engine);
    // Doors closing behind the extended mast while the motor runs.
    void closeDoorsWhileRunning(double dt);
    // A propeller that has stopped turning forwards is turned back slowly (omega rad/s).
    static void turnBack(double dt, double& omega, VntEngineModel& engine);
    // Every parking step: the blade angle (rad) moves on; once it passes 0 turning back,
    // the propeller stops there and the mast starts to retract. True when parked.
    static bool parkAtZero(double dt, double& omega, double& angle, VntEngineModel& engine);
    // mastExtension, doorTimer and doorTimer2 of the engine.
    void publish(VntEngineModel& engine) const;

    double extension = 0.0; // 0 retracted .. 1 extended
    double timer1 = 0.0;    // door animation values
    double timer2 = 0.0;

    enum class State { Retracted, Extending, Extended, Retracting };
    static State state(const VntEngineModel& engine);
    static void setState(VntEngineModel& engine, State state);

private:
    void openDoors(double dt);
};
