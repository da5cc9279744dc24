// The panels of the panel aero model: the airflow a panel meets, the wing panel's control
// mixing and force terms, and the fuselage panel.
#include "FlightTestSupport.h"
#include "base/BtkRandom.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntEngineModel.h"
#include "flight/VntPmAeroModel.h"
#include "flight/VntPmFuselagePanel.h"
#include "flight/VntPmWingPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Checks the forces and moments of single wing and fuselage panels against values worked out by
// hand. Each test sets up a bare aircraft and a panel whose section has constant coefficients, so
// a changed result comes from the effect under test and not from the lift curve. The flow reaches
// a panel in one of two ways: calcPanelAirflow derives it from the aircraft's motion and the wind,
// or computeAt writes it straight into the panel. Then compute turns the flow and the controls
// into deflection, force and moment. The flow, the flutter phase and any breakage stay in the
// panel between calls, and several tests rely on that.
constexpr double degree = M_PI / 180.0;

// An airfoil with the same coefficients at every angle and deflection.
VntPmAirfoil constantAirfoil(double cl, double cd, double cm)
{
    // With k 1 and aspect ratio 10, a lift coefficient of 1 gives an induced drag coefficient of 1
    // / (10 pi), about 0.0318, the figure the drag tests start from.
    VntPmAirfoil airfoil;
    airfoil.k = 1.0;
    airfoil.aspectRatio = 10.0;
    // Two equal points spanning the full circle make interpolation return the value at any angle,
    // and the single key leaves one curve for every deflection.
    auto flat = [](VntInterpTable2D& table, double value) {
        VntInterpTable curve;
        curve.addPoint(-M_PI, value);
        curve.addPoint(M_PI, value);
        table.keys = {0.0};
        table.tables = {curve};
    };
    flat(airfoil.clTable, cl);
    flat(airfoil.cdTable, cd);
    flat(airfoil.cmTable, cm);
    return airfoil;
}

// An engine that computes nothing, so the slipstream a test writes into it stays as set.
class FakeEngine : public VntEngineModel
{
public:
    void compute(double, VntAircraftBase*, VntAtmosphere*) override {}
    bool initialize(const std::string&, VntAircraftBase*) override { return true; }
};

// An updraft of 3 m/s east of a meridian, calm air west of it.
class UpdraftEastOf : public VntWindField
{
public:
    explicit UpdraftEastOf(double longitudeDeg) : edge(longitudeDeg) { Vnt::setStandInWindField(this); }
    ~UpdraftEastOf() override { Vnt::setStandInWindField(nullptr); }
    BtkVec3d getWinds(double, double longitude, double, const VntSurfaceQuery&) override
    {
        // The z axis points down, so -3 is rising air. A point exactly on the meridian counts as
        // calm.
        return longitude > edge ? BtkVec3d(0.0, 0.0, -3.0) : BtkVec3d();
    }
    double edge;
};

// A 500 kg aircraft at rest with one unswept wing panel. The aircraft and the panel hold plain
// pointers to the config, mass and airfoil, which are members here and so last through each test.
class PanelRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        aircraft.config = &config;
        aircraft.massModel = &mass;
        mass.totalMass = 500.0;
        config.wingArea = 15.0;
        // Longitude 8 is also the edge of the updraft in the wind test, and 500 m is the height
        // the ground tests measure from.
        aircraft.setPosition(46.0, 8.0, 500.0);
        aircraft.setAttitude(0.0, 0.0, 0.0);
        panel.airfoil = &airfoil;
        panel.deltaMax = 30.0;
        panel.deltaMin = -30.0;
        // The panel's axes follow from its dihedral and sweep, so tests that change either call
        // this again before computing the airflow.
        panel.updateOrientation();
    }
    // A wing panel in a flow of this dynamic pressure (Pa) at this angle of attack.
    void computeAt(double alpha, double q = 500.0, double dt = 0.02)
    {
        // Fills in by hand what calcPanelAirflow would otherwise supply. The sideslip and the
        // height above ground are not touched and keep whatever the test gave them.
        panel.alpha = alpha;
        panel.dynamicPressure = q;
        // The speed that belongs to q at sea-level density: 500 Pa gives about 28.6 m/s.
        panel.localSpeed = std::sqrt(2.0 * q / 1.225);
        panel.windAxes = VntFrameMatrix();
        // A rotation about the y axis by alpha. At zero the wind axes coincide with the panel's,
        // so lift acts along -z and drag along -x.
        const double ca = std::cos(alpha), sa = std::sin(alpha);
        panel.windAxes.m[0][0] = ca;
        panel.windAxes.m[0][2] = -sa;
        panel.windAxes.m[2][0] = sa;
        panel.windAxes.m[2][2] = ca;
        panel.compute(dt, &aircraft);
    }

    FakeAircraft aircraft;
    VntAircraftConfig config;
    VntAircraftMass mass;
    // With a lift coefficient of 1 the lift is simply q times area: 500 N at 500 Pa on 1 square
    // metre.
    VntPmAirfoil airfoil = constantAirfoil(1.0, 0.01, -0.05);
    VntPmWingPanel panel;
};

} // namespace

TEST_F(PanelRig, AeroPanel_AtRestInCalmAirMeetsNoFlow)
{
    // There is no flow direction to take an angle from here; the angles must come out as exact
    // zeros, not NaN.
    panel.calcPanelAirflow(aircraft, nullptr, nullptr);
    EXPECT_EQ(panel.localSpeed, 0.0);
    EXPECT_EQ(panel.alpha, 0.0);
    EXPECT_EQ(panel.beta, 0.0);
    EXPECT_EQ(panel.dynamicPressure, 0.0);
    EXPECT_EQ(panel.sideDynamicPressure, 0.0);
}

TEST_F(PanelRig, AeroPanel_AirflowCases)
{
    FakeEngine engine;
    // Blows backwards, so it adds to the forward flow: with propwash 0.5 the panel meets 30 + 0.5
    // x 10 = 35 m/s.
    engine.slipstream = {-10.0, 0.0, 0.0};
    struct Case
    {
        const char* what;
        BtkVec3d position, bodyVelocity, rates;
        double dihedral, propwash;
        BtkVec3d flow; // expected, panel axes
        double alpha;  // expected; 0 without a forward flow
    };
    // The flow is the panel's own velocity through the air. Rolling right at 1 rad/s moves a point
    // 5 m out on the right wing down at 5 m/s, which raises its angle of attack to atan2(5, 30),
    // about 9.5 deg. Pure sideways motion has no forward part, so alpha is expected to be 0
    // although dihedral gives the flow a z part.
    const Case cases[] = {
        {"reference", {0, 0, 0}, {30, 0, 0}, {0, 0, 0}, 0.0, 0.0, {30, 0, 0}, 0.0},
        {"rolling right, +5 m", {0, 5, 0}, {30, 0, 0}, {1, 0, 0}, 0.0, 0.0, {30, 0, 5}, std::atan2(5.0, 30.0)},
        {"sideways, dihedral 0.1", {0, 0, 0}, {0, 4, 0}, {0, 0, 0}, 0.1, 0.0, {0, 4 * std::cos(0.1), -4 * std::sin(0.1)},
         0.0},
        {"half the slipstream", {0, 0, 0}, {30, 0, 0}, {0, 0, 0}, 0.0, 0.5, {35, 0, 0}, 0.0},
    };
    for (const Case& c : cases) {
        VntPmWingPanel p;
        p.position = c.position;
        p.dihedral = c.dihedral;
        p.propwash = c.propwash;
        p.updateOrientation();
        aircraft.bodyVelocity = c.bodyVelocity;
        aircraft.bodyRates = c.rates;
        p.calcPanelAirflow(aircraft, nullptr, &engine);
        EXPECT_NEAR((p.localVelocity - c.flow).length(), 0.0, 1e-6) << c.what;
        EXPECT_NEAR(p.alpha, c.alpha, 1e-12) << c.what;
        EXPECT_EQ(p.bodyRates, c.rates) << c.what;
    }
}

TEST_F(PanelRig, AeroPanel_EachWingMeetsTheWindAtItsOwnPosition)
{
    UpdraftEastOf updraft(8.0);
    aircraft.bodyVelocity = {30.0, 0.0, 0.0}; // heading north: the right wing is east
    VntPmWingPanel right, left;
    // The panels lie 6 m either side of the meridian. Wind sampled at the aircraft's own position
    // would leave both in calm air, so the right panel's 5.7 deg shows that each uses its own.
    right.position = {0.0, 6.0, 0.0};
    left.position = {0.0, -6.0, 0.0};
    right.calcPanelAirflow(aircraft, nullptr, nullptr);
    left.calcPanelAirflow(aircraft, nullptr, nullptr);
    EXPECT_NEAR(right.alpha, std::atan2(3.0, 30.0), 1e-9);
    EXPECT_NEAR(left.alpha, 0.0, 1e-12);
}

TEST_F(PanelRig, AeroPanel_GroundHeightNeverNegative)
{
    // Terrain 20 m above the aircraft would give -20 m; the height stops at zero.
    aircraft.terrainQuery.elevation = 520.0;
    panel.calcPanelAirflow(aircraft, nullptr, nullptr);
    EXPECT_EQ(panel.groundHeight, 0.0);
    aircraft.terrainQuery.elevation = 480.0;
    panel.calcPanelAirflow(aircraft, nullptr, nullptr);
    EXPECT_NEAR(panel.groundHeight, 20.0, 1e-9);
}

TEST_F(PanelRig, WingPanel_ControlsMixIntoTheDeflection)
{
    struct Case
    {
        const char* what;
        double neutral, low, high, aileronMix, aileronDelta, diffNeg, elevatorMix;
        double aileron, elevator, trim;
        double expected;
    };
    // A total aileron travel of 20 deg gives 10 each way; a differential of 2 splits the same 20
    // as 1 to 2, 6.67 against 13.33. Elevator and trim add up, and positive values deflect towards
    // the lower limit. The half case fits a gain of half the range: (20 + 10) / 2 = 15 deg, times
    // 0.3 + 0.2, gives -7.5. Default limits of 0 and 0 hold even a neutral of 5 at zero.
    const Case cases[] = {
        {"no mixes, default limits", 5, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0.0},
        {"no mixes", 5, -10, 10, 0, 0, 1, 0, -1, 1, 0.3, 5.0},
        {"right aileron", 0, -30, 30, 1, 20, 1, 0, 1, 0, 0, 10.0},
        {"left aileron", 0, -30, 30, 1, 20, 1, 0, -1, 0, 0, -10.0},
        {"right aileron, differential 2", 0, -30, 30, 1, 20, 2, 0, 1, 0, 0, 20.0 / 3.0},
        {"left aileron, differential 2", 0, -30, 30, 1, 20, 2, 0, -1, 0, 0, -40.0 / 3.0},
        {"elevator and trim", 5, -10, 20, 0, 0, 1, 1, 0, 1, 0.5, -10.0},
        {"elevator beyond the limit", 0, -10, 20, 0, 0, 1, 1, 0, 1, 0.5, -10.0},
        {"half elevator", 0, -10, 20, 0, 0, 1, 1, 0, 0.3, 0.2, -7.5},
    };
    for (const Case& c : cases) {
        // One panel serves all the cases, so each must set every field that feeds the mix, or a
        // value from the case before would leak in.
        panel.deltaNeutral = c.neutral;
        panel.deltaMin = c.low;
        panel.deltaMax = c.high;
        panel.aileronMix = c.aileronMix;
        panel.aileronDelta = c.aileronDelta;
        panel.diffNeg = c.diffNeg;
        panel.diffPos = 1.0;
        panel.elevatorMix = c.elevatorMix;
        aircraft.ownControls.aileron = c.aileron;
        aircraft.ownControls.elevator = c.elevator;
        aircraft.ownControls.trim = c.trim;
        computeAt(0.0);
        EXPECT_NEAR(panel.deflection, c.expected, 1e-12) << c.what;
    }
}

TEST_F(PanelRig, WingPanel_FlapNotchesAddTheirGroupsDeflection)
{
    VntAircraftControls& controls = aircraft.ownControls;
    controls.hasFlapNotches = true;
    // One group of three notches: the first index is the group, the second the notch, so notch 2
    // is the 12 deg entry.
    controls.flapDeflections = {{0.0, 6.0, 12.0}};
    controls.flapNotch = 2;
    panel.flapPos = 1.0;
    computeAt(0.0);
    EXPECT_EQ(panel.deflection, 12.0);
    panel.flapCtrl = 3; // no such group: nothing added
    computeAt(0.0);
    EXPECT_EQ(panel.deflection, 0.0);
    panel.flapCtrl = 0;
    controls.flapNotch = 5; // no such notch
    computeAt(0.0);
    EXPECT_EQ(panel.deflection, 0.0);
}

TEST_F(PanelRig, WingPanel_GroundEffectRemovesInducedDragNearTheGround)
{
    const double induced = 1.0 / (10.0 * M_PI); // k cl^2 / (pi A)
    struct Case
    {
        double height, removed;
    };
    // The expected share is full close to the ground and 1/100 at 10 m, as 1 / h squared would
    // give, but exactly none from 20 m, where that law would still leave 1/400.
    const Case cases[] = {{0.5, induced}, {10.0, induced / 100.0}, {20.0, 0.0}, {100.0, 0.0}};
    for (const Case& c : cases) {
        panel.groundHeight = c.height;
        computeAt(0.0);
        EXPECT_NEAR(panel.groundEffect, c.removed, 1e-15) << c.height;
        // The section's 0.01 is less than the 0.0318 removed at 0.5 m, so the coefficient is
        // expected to go below zero, to about -0.022.
        EXPECT_NEAR(panel.cd, 0.01 - c.removed, 1e-15) << c.height;
    }
}

// The sideslip drag k cl^2 (1/(pi A |cos beta|) - 1/(pi A)) at the panel's present beta,
// whether beta came from the airflow (swept or not) or was set after it.
TEST_F(PanelRig, WingPanel_SideslipDragFollowsThePresentSideslip)
{
    const double plain = 1.0 / (10.0 * M_PI);
    // Zero without sideslip and the same for either sign: at 0.3 rad it is 0.0318 x (1 / 0.955 -
    // 1), about 0.0015.
    auto sideslipDrag = [&](double beta) { return plain / std::fabs(std::cos(beta)) - plain; };
    struct Case
    {
        double sweep, setBeta; // setBeta NaN: keep the airflow's
    };
    const Case cases[] = {{0.0, NAN}, {-0.2, NAN}, {0.0, 0.3}, {-0.2, 0.3}, {0.0, -0.3}};
    for (const Case& c : cases) {
        VntPmWingPanel p;
        p.airfoil = &airfoil;
        p.sweep = c.sweep;
        p.updateOrientation();
        aircraft.bodyVelocity = {30.0, 8.0, 2.0};
        aircraft.bodyRates = BtkVec3d();
        p.calcPanelAirflow(aircraft, nullptr, nullptr);
        // With hardly any sideslip the extra drag would vanish and the comparison would prove
        // nothing.
        ASSERT_GT(std::fabs(p.beta), 0.1);
        // Changed between the airflow and the forces, so a cosine kept from the airflow step would
        // give the wrong drag.
        if (!std::isnan(c.setBeta))
            p.beta = c.setBeta;
        p.compute(0.02, &aircraft);
        EXPECT_NEAR(p.cd, 0.01 + sideslipDrag(p.beta), 1e-15) << c.sweep << " " << c.setBeta;
    }
}

// The pitching moment about the centre of gravity: the section's own (cm -0.05, nose
// down) plus the lift and drag at the panel's lever arm. Lift ahead of the centre of
// gravity pitches the nose up, behind it down; drag above it pitches the nose up.
TEST_F(PanelRig, WingPanel_PitchingMomentIsTheSectionsPlusTheLeverOfItsForce)
{
    panel.area = 2.0;
    panel.meanChord = 0.8;
    // High enough for no ground effect, which would otherwise change the drag used below.
    panel.groundHeight = 100.0;
    mass.centreOfGravity = {-0.4, 0.0, 0.1};
    // 1000 N of lift, 10 N of drag and -40 N m from the section itself. Half a metre ahead of the
    // centre of gravity that makes -40 + 500 = 460 N m, and 1 m above it -40 + 10 = -30 N m.
    const double q = 500.0, lift = q * 2.0 * 1.0, drag = q * 2.0 * 0.01, section = q * 2.0 * 0.8 * -0.05;
    struct Case
    {
        const char* where;
        BtkVec3d position;
        double pitch; // N m, nose up positive
    };
    const Case cases[] = {
        {"at the centre of gravity", {-0.4, 0.0, 0.1}, section},
        {"0.5 m ahead", {0.1, 0.0, 0.1}, section + 0.5 * lift},
        {"tail 5 m behind", {-5.4, 0.0, 0.1}, section - 5.0 * lift},
        {"1 m above", {-0.4, 0.0, -0.9}, section + 1.0 * drag},
    };
    for (const Case& c : cases) {
        panel.position = c.position;
        computeAt(0.0, q);
        EXPECT_NEAR(panel.moment.y, c.pitch, 1e-9) << c.where;
        // Every position shares the centre of gravity's y, so there is no arm for roll or yaw.
        EXPECT_NEAR(panel.moment.x, 0.0, 1e-9) << c.where;
        EXPECT_NEAR(panel.moment.z, 0.0, 1e-9) << c.where;
    }
}

TEST_F(PanelRig, WingPanel_BuffetShakesTheLiftBeyondThirteenDegrees)
{
    // The buffet is random; a fixed seed makes the run repeatable.
    Btk::srand(7);
    double low = 1e9, high = -1e9;
    for (int i = 0; i < 400; ++i) {
        computeAt(16.5 * degree);
        low = std::min(low, panel.lift);
        high = std::max(high, panel.lift);
    }
    const double steady = 500.0 * 1.0; // area 1, q 500, cl 1
    // The flat lift curve leaves the buffet as the only source of change: it has to stay within
    // 400 to 600 N, yet spread by more than 100 N to show that it shakes at all.
    EXPECT_GE(low, 0.8 * steady - 1e-9);
    EXPECT_LE(high, 1.2 * steady + 1e-9);
    EXPECT_GT(high - low, 0.2 * steady);
    computeAt(12.0 * degree);
    // Compared exactly, since below the buffet's onset no random factor may touch the lift.
    EXPECT_EQ(panel.lift, steady);
}

TEST_F(PanelRig, WingPanel_FlutterBeyondTheFlutterSpeedIsLimited)
{
    panel.flutterPhase = M_PI / 2.0; // sine 1
    const double q = 0.5 * 1.225 * std::pow(1.3 * config.flutterSpeed, 2.0);
    computeAt(0.0, q);
    const double steady = q * 1.0;
    // V' = 1.2 vf: 0.2 x 60 = 12 times the lift, under the cap of 20
    EXPECT_NEAR(panel.lift, 13.0 * steady, 1e-6 * steady);
    // The phase moves on at 30 rad/s, 0.6 rad in this step, and only after the lift has used it:
    // with the advanced phase the sine would be 0.83 and the lift about 10.9 times steady.
    EXPECT_NEAR(panel.flutterPhase, M_PI / 2.0 + 30.0 * 0.02, 1e-12);
}

TEST_F(PanelRig, WingPanel_SuperpositionBrakeCarriesOnlyTheBrake)
{
    panel.brakeOn = 1;
    panel.brakeSuperp = 1;
    panel.brakeSurface = 0.3;
    panel.brakeLiftdest = 0.5;
    aircraft.ownControls.airbrakes = 0.0;
    computeAt(0.05);
    // With the brake closed the panel gives nothing, although its airfoil has a lift coefficient
    // of 1.
    EXPECT_EQ(panel.lift, 0.0);
    EXPECT_EQ(panel.drag, 0.0);
    aircraft.ownControls.airbrakes = 1.0;
    computeAt(0.05);
    // 225 N of drag, and the brake's loss of lift shows up as a negative lift of 250 N.
    EXPECT_NEAR(panel.drag, 0.3 * 500.0 * 1.5, 1e-9);
    EXPECT_NEAR(panel.lift, -0.5 * 500.0, 1e-9);
}

TEST_F(PanelRig, WingPanel_OverloadBreaksItAndItsDependants)
{
    VntPmAeroModel model;
    aircraft.aeroModel = &model;
    auto tip = std::make_unique<VntPmWingPanel>();
    tip->name = "tip";
    tip->gfxNode = "TipNode";
    model.panels.push_back(std::move(tip));
    panel.name = "root";
    // The second name matches no panel in the model and must be passed over without harm to the
    // first.
    panel.depPanels = {"tip", "nothing"};
    config.gMax = 5.0;
    // 5 g of 500 kg on 15 m^2: 1635 N/m^2; a steady 3000 N/m^2 passes it within a few steps
    for (int i = 0; i < 200 && !panel.broken; ++i)
        computeAt(0.0, 3000.0);
    ASSERT_TRUE(panel.broken);
    EXPECT_TRUE(model.panels[0]->broken);
    ASSERT_EQ(aircraft.damage.size(), 2u);
    // Each entry is the panel's name, a slash and its graphics node; the overloaded panel comes
    // first, its dependant after it.
    EXPECT_EQ(aircraft.damage[0], "root/");
    EXPECT_EQ(aircraft.damage[1], "tip/TipNode");
    // broken without drag factor: no force, no moment
    computeAt(0.0, 3000.0);
    EXPECT_EQ(panel.force.length(), 0.0);
    EXPECT_EQ(panel.moment.length(), 0.0);
}

TEST_F(PanelRig, FuselagePanel_Forces)
{
    VntPmFuselagePanel body;
    // A frontal drag of zero at both ends leaves the landing gear as the only source of drag along
    // the body.
    body.dragTable.addPoint(0.0, 0.0);
    body.dragTable.addPoint(100.0, 0.0);
    body.cdLandingGear = 0.01;
    body.kY = 0.1;

    body.calcPanelAirflow(aircraft, nullptr, nullptr);
    body.compute(0.02, &aircraft);
    EXPECT_EQ(body.force, BtkVec3d());
    EXPECT_EQ(body.moment, BtkVec3d());

    aircraft.bodyVelocity = {30.0, 0.0, 0.0};
    aircraft.ownControls.gearDown = true;
    body.calcPanelAirflow(aircraft, nullptr, nullptr);
    body.compute(0.02, &aircraft);
    // 30 x 30 x 1.225 x 0.01 = 11.025 N: density times speed squared, without the usual half.
    EXPECT_NEAR(body.frontDrag, 11.025, 1e-9);
    EXPECT_NEAR(body.force.x, -11.025, 1e-9);
    aircraft.ownControls.gearDown = false;
    // The airflow from the last call is still in the panel, so raising the gear is the only
    // change.
    body.compute(0.02, &aircraft);
    EXPECT_EQ(body.frontDrag, 0.0);

    // flying backwards the frontal drag pushes forwards
    body.dragTable.y = {0.02, 0.02};
    aircraft.bodyVelocity = {-10.0, 0.0, 0.0};
    body.calcPanelAirflow(aircraft, nullptr, nullptr);
    body.compute(0.02, &aircraft);
    EXPECT_GT(body.force.x, 0.0);

    // 45 deg angle of attack: the largest skewed-flow pitching moment
    aircraft.bodyVelocity = {20.0, 0.0, 20.0};
    body.calcPanelAirflow(aircraft, nullptr, nullptr);
    body.compute(0.02, &aircraft);
    // The panel's moment is taken about the centre of gravity; subtracting the lever of its force
    // leaves the body's own couple.
    const BtkVec3d own = body.moment - (body.position - mass.centreOfGravity).cross(body.force);
    // 800 is the speed squared, 20 x 20 + 20 x 20, and the factor 1.0 is the sine of twice 45 deg;
    // the result is 160 N m.
    EXPECT_NEAR(own.y, 2.0 * 800.0 * 1.0 * 0.1, 1e-9);
}

TEST_F(PanelRig, FuselagePanel_ANewFuselageAngleTakesEffectAtTheNextStep)
{
    // The same flow through a body whose angle changes, and through one built at each angle.
    VntPmFuselagePanel body;
    body.dragTable.addPoint(0.0, 0.02);
    body.dragTable.addPoint(100.0, 0.02);
    body.cdTop = 0.5;
    aircraft.bodyVelocity = {20.0, 0.0, 5.0};
    // Coming back to 0.2 after -0.1 shows that the result depends on the present angle and not on
    // those before it.
    for (double angle : {0.0, 0.2, -0.1, 0.2}) {
        VntPmFuselagePanel fresh;
        fresh.dragTable = body.dragTable;
        fresh.cdTop = body.cdTop;
        fresh.alphaFuselage = angle;
        body.alphaFuselage = angle;
        for (VntPmFuselagePanel* p : {&body, &fresh}) {
            p->calcPanelAirflow(aircraft, nullptr, nullptr);
            p->compute(0.02, &aircraft);
        }
        // Exact equality is meant: the reused body has to go through the same arithmetic as a
        // newly built one.
        EXPECT_EQ(body.force, fresh.force) << angle;
        EXPECT_EQ(body.moment, fresh.moment) << angle;
        // axial flow u cos(a) + w sin(a) against the frontal drag
        EXPECT_NEAR(body.frontDrag, (20.0 * std::cos(angle) + 5.0 * std::sin(angle)) * 20.0 * 1.225 * 0.02, 1e-12)
            << angle;
    }
}
