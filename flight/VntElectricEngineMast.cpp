/*
 * Moves a mast and its doors through a four-state cycle steered by the throttle. Each step first
 * settles the end positions, then advances either the doors or the mast by dt, and answers Park or
 * Run only while the mast is fully out. The caller then works the parking helpers or the door
 * closing and publishes the result. The state lives in the engine's flags but extension and the
 * timers live here, so the two must be changed together.
 */
#include "flight/VntElectricEngineMast.h"

#include "flight/VntEngineModel.h"

#include <cmath>

namespace {
constexpr double band = 0.05;          // throttle hysteresis around the extend threshold
constexpr double extendTime = 11.0;    // s
constexpr double retractTime = 22.0;   // s
constexpr double turnBackRate = 41.88790204786391; // rad/s^2 (400 rpm per second)
constexpr double holdSpeed = -M_PI / 2.0;          // rad/s, backward while parking
constexpr double parkSpeed = -0.9424777960769379;  // rad/s
constexpr double oneDegree = M_PI / 180.0;
} // namespace

VntElectricEngineMast::State VntElectricEngineMast::state(const VntEngineModel& e)
{
    if (e.mastExtending)
        return State::Extending;
    if (e.mastExtended)
        return State::Extended;
    if (e.mastRetracting)
        return State::Retracting;
    return State::Retracted;
}

void VntElectricEngineMast::setState(VntEngineModel& e, State s)
{
    e.mastRetracted = s == State::Retracted;
    e.mastExtending = s == State::Extending;
    e.mastExtended = s == State::Extended;
    e.mastRetracting = s == State::Retracting;
}

void VntElectricEngineMast::openDoors(double dt)
{
    timer2 += dt;
    timer1 += 3.0 * dt;
}

VntElectricEngineMast::Action VntElectricEngineMast::step(double dt, double throttle, double potExtend,
                                                          VntEngineModel& engine)
{
    // An extension below 0 marks a mast that is in while its doors still close. From 1.01, timer1
    // takes about a second to fall below 0, and until then an extend command has no effect.
    if (extension < 0.0) {
        if (timer1 < 0.0) {
            extension = timer1 = timer2 = 0.0;
            setState(engine, State::Retracted);
        } else { // the doors close over the retracted mast
            timer1 -= dt;
            timer2 -= 3.0 * dt;
        }
    }
    if (extension > 1.0) {
        extension = 1.0;
        setState(engine, State::Extended);
    }

    // With potExtend at 0.1 the mast comes out above 0.15 and goes in below 0.05; in between, the
    // movement under way simply continues.
    const bool extendCommand = throttle > potExtend + band;
    const bool retractCommand = throttle < potExtend - band;
    switch (state(engine)) {
    case State::Retracting:
        if (extension < 0.0)
            break;
        if (extendCommand) {
            setState(engine, State::Extending);
        } else if (timer2 > 1.0) {
            extension -= dt / retractTime;
            // Both timers are pinned just above 1 so that a reversal in mid-travel moves the mast
            // at once, and so that the doors later close from a known value.
            timer1 = timer2 = 1.01;
        } else {
            openDoors(dt);
        }
        break;
    case State::Extending:
        if (extension > 1.0)
            break;
        if (retractCommand) {
            setState(engine, State::Retracting);
        } else if (timer2 > 1.0) {
            extension += dt / extendTime;
            timer1 = timer2 = 1.01;
        } else {
            openDoors(dt);
        }
        break;
    case State::Retracted:
        if (extendCommand)
            setState(engine, State::Extending);
        break;
    case State::Extended:
        return retractCommand ? Action::Park : Action::Run;
    }
    return Action::None;
}

void VntElectricEngineMast::closeDoorsWhileRunning(double dt)
{
    if (timer1 < 0.0) {
        extension = 1.0;
        timer1 = timer2 = 0.0;
    } else {
        timer1 -= dt;
        timer2 -= 3.0 * dt;
    }
}

void VntElectricEngineMast::turnBack(double dt, double& omega, VntEngineModel& engine)
{
    if (omega > holdSpeed) {
        omega -= turnBackRate * dt;
    } else { // held backwards until the blade reaches its parking angle
        engine.propParking = true;
        omega = holdSpeed;
    }
}

bool VntElectricEngineMast::parkAtZero(double dt, double& omega, double& angle, VntEngineModel& engine)
{
    angle += omega * dt;
    if (angle > M_PI)
        angle -= M_PI;
    else if (angle < -10.0 * oneDegree)
        angle += M_PI;
    // Angles down to -10 degrees stay unwrapped, so a step that jumps past 0 still counts: at -90
    // degrees per second and a dt of 0.02 the blade moves 1.8 degrees, say from 1.5 to -0.3. The
    // speed test keeps a blade turning forwards through 0 from being stopped.
    if (angle < oneDegree && omega <= parkSpeed) {
        angle = omega = 0.0;
        setState(engine, State::Retracting);
        engine.propParking = false;
        return true;
    }
    return false;
}

void VntElectricEngineMast::publish(VntEngineModel& engine) const
{
    engine.doorTimer = timer1;
    engine.doorTimer2 = timer2;
    engine.mastExtension = extension;
}
