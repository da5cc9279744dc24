// One evaluation of the demo glider's panel model per sub-step: every panel asks the air at
// one instant of the airmass clocks, and the sub-steps give the very numbers the plain
// per-panel computation gave (forces, moments, panel airflow and the state, bit for bit).
#include "GliderRig.h"
#include "base/BtkRandom.h"
#include "base/BtkSimContext.h"
#include "base/MD5.h"
#include "weather/VntAirmassClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kmh = 0.2777778; // m/s per km/h

// A simulation clock that moves on by 1 ms at every read.
class TickingClock : public BtkNullSimContext
{
public:
    TickingClock() { BtkSimContext::install(this); }
    ~TickingClock() override { BtkSimContext::install(nullptr); }
    double simulationTimeMs() const override { return nowMs += 1.0; }
    mutable double nowMs = 5000.0;
};

// Calm air that notes the airmass instant of every question.
struct InstantsAsked : VntWindField
{
    InstantsAsked() { Vnt::setStandInWindField(this); }
    ~InstantsAsked() override { Vnt::setStandInWindField(nullptr); }
    BtkVec3d getWinds(double, double, double, const VntSurfaceQuery&) override
    {
        simulationMs.push_back(VntAirmassClock::simulationMs());
        timeOfDayMs.push_back(VntAirmassClock::timeOfDayMs());
        return BtkVec3d();
    }
    std::vector<uint32_t> simulationMs;
    std::vector<double> timeOfDayMs;
};

// Air that changes within a wingspan and from step to step as the glider moves: rising and
// sinking bands across latitude and longitude and a shear with height, strong enough to
// stall panels now and then (the buffet draws random numbers).
struct GustyAir : VntWindField
{
    GustyAir() { Vnt::setStandInWindField(this); }
    ~GustyAir() override { Vnt::setStandInWindField(nullptr); }
    BtkVec3d getWinds(double latitude, double longitude, double altitude, const VntSurfaceQuery&) override
    {
        const double north = latitude * 111000.0, east = longitude * 77000.0;
        return {3.0 * std::sin(east / 7.0), 2.0 + 0.01 * altitude,
                -6.0 * std::sin(north / 23.0) * std::cos(east / 5.0)};
    }
};

// Controls that keep moving, so that every mixing path of the panels changes a deflection.
void moveControls(VntAircraftControls& c, int step, double trimElevator)
{
    const double t = step * 0.02;
    c.aileron = 0.8 * std::sin(1.3 * t);
    c.rudder = 0.6 * std::sin(0.7 * t + 1.0);
    c.elevator = trimElevator + 0.3 * std::sin(2.1 * t);
    c.airbrakes = step > 300 ? 0.5 + 0.5 * std::sin(0.4 * t) : 0.0;
    c.flaps = 0.5 + 0.5 * std::sin(0.3 * t);
}

void addBits(MD5& digest, double value)
{
    digest.update(&value, sizeof value);
}
void addBits(MD5& digest, const BtkVec3d& v)
{
    addBits(digest, v.x);
    addBits(digest, v.y);
    addBits(digest, v.z);
}
// Every number a sub-step produces.
void addStep(MD5& digest, const GliderRig& rig)
{
    const VntAircraftState& s = rig.aircraft;
    for (double value : {s.latitude, s.longitude, s.altitude, s.attitude.w, s.attitude.x, s.attitude.y,
                         s.attitude.z, s.trueAirspeed, s.alpha, s.beta, s.vario})
        addBits(digest, value);
    for (const BtkVec3d& v : {s.bodyVelocity, s.bodyRates, rig.aero.force, rig.aero.moment, rig.force, rig.moment})
        addBits(digest, v);
    for (const auto& panel : rig.aero.panels) {
        for (double value : {panel->alpha, panel->beta, panel->dynamicPressure, panel->sideDynamicPressure,
                             panel->groundHeight, panel->localSpeed, panel->cl, panel->cd, panel->cm,
                             panel->deflection})
            addBits(digest, value);
        for (const BtkVec3d& v : {panel->localVelocity, panel->force, panel->moment})
            addBits(digest, v);
    }
}

class DemoGliderEvaluation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.load());
        trim = rig.trim(airspeed);
        ASSERT_TRUE(trim.converged);
        rig.aircraft.ownControls.elevator = trim.elevator;
        rig.place(airspeed, trim.alpha, trim.gamma);
    }
    const double airspeed = 110.0 * kmh;
    GliderRig rig;
    GliderRig::Trim trim;
};

} // namespace

TEST_F(DemoGliderEvaluation, EveryPanelAsksTheAirAtOneInstant)
{
    TickingClock clock;
    InstantsAsked air;
    // Outside an evaluation each question reads the clock anew.
    rig.aero.panels[0]->calcPanelAirflow(rig.aircraft, nullptr, nullptr);
    rig.aero.panels[1]->calcPanelAirflow(rig.aircraft, nullptr, nullptr);
    ASSERT_EQ(air.simulationMs.size(), 2u);
    EXPECT_NE(air.simulationMs[0], air.simulationMs[1]);

    for (int evaluation = 0; evaluation < 2; ++evaluation) {
        air.simulationMs.clear();
        air.timeOfDayMs.clear();
        rig.aero.compute(0.02, &rig.aircraft, nullptr);
        ASSERT_EQ(air.simulationMs.size(), rig.aero.panels.size());
        for (size_t i = 1; i < air.simulationMs.size(); ++i) {
            EXPECT_EQ(air.simulationMs[i], air.simulationMs[0]) << "panel " << i;
            EXPECT_EQ(air.timeOfDayMs[i], air.timeOfDayMs[0]) << "panel " << i;
        }
    }
    // The next evaluation holds an instant of its own.
    const uint32_t second = air.simulationMs[0];
    air.simulationMs.clear();
    rig.aero.compute(0.02, &rig.aircraft, nullptr);
    EXPECT_GT(air.simulationMs.at(0), second);
}

TEST_F(DemoGliderEvaluation, SubStepsInGustyAirGiveTheBitsOfThePlainPerPanelComputation)
{
    GustyAir air;
    MD5 digest;
    int stalledPanelSteps = 0;
    for (int i = 0; i < 1500; ++i) {
        moveControls(rig.aircraft.ownControls, i, trim.elevator);
        Btk::srand(uint32_t(1000 + i));
        rig.step(0.02);
        addStep(digest, rig);
        for (const auto& panel : rig.aero.panels)
            stalledPanelSteps += std::fabs(panel->alpha) > 13.0 * M_PI / 180.0;
    }
    digest.finalize();
    EXPECT_GT(stalledPanelSteps, 1000); // the buffet's random draws are part of the sequence
    // The digest of the same 1500 sub-steps computed by the panel model before it shared
    // anything between its panels (each panel looking up the density, every sine and cosine
    // taken where it was needed, every table lookup a call), on the demo data of then
    // (020a88514eebca19756dfa03bbb3f857); the model that gave it bit for bit gives this on the
    // demo glider's present data. It holds for gcc and clang builds alike; a different libm
    // may round its sines otherwise and need a new reference.
    EXPECT_EQ(digest.hexDigest(), "d36a8599c99ac6ea97f5767c486c227c");
}
