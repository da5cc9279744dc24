// The demo glider flown hands-off from a trimmed straight glide, as a flight-test pilot
// would fly it: the phugoid, the short-period pitch motion, the spiral mode and the roll
// response, over its speed range at both ends of its centre-of-gravity range.
#include "GliderRig.h"
#include "base/BtkRandom.h"
#include "flight/VntAirProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr double kmh = 0.2777778; // m/s per km/h
constexpr double degree = M_PI / 180.0;

struct MassCase
{
    const char* name;
    double frontKg, rearKg;
};
// solo with a light pilot (the aft limit of the centre of gravity); two crew at the
// reference mass
const MassCase massCases[] = {{"solo", 70.0, 0.0}, {"two-seat", 90.0, 90.0}};

class GliderModes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.load());
        rig.startAltitude = 1000.0; // minutes of flight above the gear's reach
        // found before any flight, whose traces in the panels' state could move the edge
        for (int i = 0; i < 2; ++i)
            lowestSpeeds[i] = lowestTrimmedSpeed(massCases[i], &stallEdges[i]);
    }

    // True airspeed (m/s) at the start altitude for an indicated one (km/h).
    double trueAirspeed(double indicatedKmh) const
    {
        return indicatedKmh * kmh / Vnt::airDensityRatioSqrtAt(nullptr, rig.startAltitude);
    }

    // Trims hands-off at the indicated airspeed (km/h) with that crew and places the glider there.
    GliderRig::Trim trimmed(const MassCase& m, double indicatedKmh, double roll = 0.0)
    {
        const double airspeed = trueAirspeed(indicatedKmh);
        rig.setCrew(m.frontKg, m.rearKg);
        rig.aircraft.ownControls.aileron = rig.aircraft.ownControls.rudder = 0.0;
        const GliderRig::Trim trim = rig.trim(airspeed);
        EXPECT_TRUE(trim.converged) << m.name << " at " << indicatedKmh << " km/h";
        rig.aircraft.ownControls.elevator = trim.elevator;
        rig.place(airspeed, trim.alpha, trim.gamma, roll);
        return trim;
    }

    // The slowest glide with a trim: 3 % above the lowest whole km/h at which the steady
    // glide still exists with the elevator inside its travel. Below those 3 % the wing's
    // inner panels sit on the top of their lift curve, the edge of the stall.
    double lowestTrimmedSpeed(const MassCase& m, double* stallEdge = nullptr)
    {
        rig.setCrew(m.frontKg, m.rearKg);
        rig.aircraft.ownControls.aileron = rig.aircraft.ownControls.rudder = 0.0;
        double lowest = 90.0;
        for (double speed = 89.0; speed > 40.0; speed -= 1.0) {
            const GliderRig::Trim trim = rig.trim(trueAirspeed(speed));
            if (!trim.converged || std::fabs(trim.elevator) > 1.0)
                break;
            lowest = speed;
        }
        if (stallEdge)
            *stallEdge = lowest;
        return std::ceil(1.03 * lowest);
    }

    // Speeds (km/h indicated) of the tables: the lowest trimmed one, then 80 to 160.
    std::vector<double> tableSpeeds(const MassCase& m)
    {
        const double lowest = lowestSpeeds[&m - massCases];
        std::vector<double> speeds{lowest};
        for (double speed : {80.0, 90.0, 100.0, 130.0, 160.0})
            if (speed > lowest)
                speeds.push_back(speed);
        return speeds;
    }

    // Indicated airspeed (km/h) at which the glider trims with stick and trim neutral.
    double neutralTrimSpeed(const MassCase& m)
    {
        rig.setCrew(m.frontKg, m.rearKg);
        double slow = 50.0, fast = 200.0;
        while (fast - slow > 0.05) {
            const double middle = 0.5 * (slow + fast);
            (rig.trim(trueAirspeed(middle)).elevator > 0.0 ? slow : fast) = middle;
        }
        return 0.5 * (slow + fast);
    }

    GliderRig rig;
    double lowestSpeeds[2] = {0.0, 0.0}, stallEdges[2] = {0.0, 0.0}; // km/h of each mass case
};

// Period (s) and damping ratio of an oscillation from its turning points: the decrement
// of the swing between one pair of turning points and the pair a period later.
struct Oscillation
{
    double period = 0.0, damping = 0.0;
    double swingRatio = 0.0; // swing a period later over the swing before
    int swings = 0;
};

// A turning point is the largest or smallest value within window samples either side, so
// ripples of faster motions do not count.
Oscillation analyse(const std::vector<double>& t, const std::vector<double>& x, size_t window)
{
    std::vector<double> times, values;
    for (size_t i = window; i + window < x.size(); ++i) {
        const auto from = x.begin() + static_cast<std::ptrdiff_t>(i - window);
        const auto to = x.begin() + static_cast<std::ptrdiff_t>(i + window + 1);
        if (x[i] == *std::max_element(from, to) || x[i] == *std::min_element(from, to)) {
            if (!times.empty() && t[i] - times.back() < t[1] - t[0] + 1e-9) // a flat top
                continue;
            times.push_back(t[i]);
            values.push_back(x[i]);
        }
    }
    Oscillation o;
    if (times.size() < 4)
        return o;
    o.swings = static_cast<int>(times.size()) - 1;
    o.period = 2.0 * (times.back() - times.front()) / o.swings;
    double decrement = 0.0;
    int n = 0;
    for (size_t k = 0; k + 3 < times.size(); ++k) {
        const double first = std::fabs(values[k + 1] - values[k]), later = std::fabs(values[k + 3] - values[k + 2]);
        decrement += std::log(first / later);
        ++n;
    }
    decrement /= n;
    o.swingRatio = std::exp(-decrement);
    o.damping = decrement / std::sqrt(4.0 * M_PI * M_PI + decrement * decrement);
    return o;
}

// Lift and pitching-moment slopes of the trimmed glider (N/rad, N m/rad) and its pitch
// damping (N m s/rad), from its forces a small step either side of the trim; the centre
// of gravity keeps its velocity while the glider pitches.
struct PitchDerivatives
{
    double liftAlpha = 0.0, momentAlpha = 0.0, momentRate = 0.0;
};

PitchDerivatives pitchDerivatives(GliderRig& rig, const GliderRig::Trim& trim, double airspeed)
{
    const BtkVec3d cg = rig.mass.centreOfGravity;
    auto liftAndMoment = [&](double alpha, double rate) {
        rig.place(airspeed, trim.alpha, trim.gamma);
        VntAircraftState& s = rig.aircraft;
        s.bodyRates = {0.0, rate, 0.0};
        s.setBodyVelocity(BtkVec3d(airspeed * std::cos(alpha), 0.0, airspeed * std::sin(alpha)) +
                          s.bodyRates.cross(BtkVec3d() - cg));
        s.setAirVelocity(s.bodyVelocity);
        rig.computeForces(0.0);
        const double lift = std::sin(alpha) * rig.force.x - std::cos(alpha) * rig.force.z;
        return std::make_pair(lift, rig.moment.y);
    };
    const double da = 0.002, dq = 0.01;
    const auto up = liftAndMoment(trim.alpha + da, 0.0), down = liftAndMoment(trim.alpha - da, 0.0);
    const auto pitching = liftAndMoment(trim.alpha, dq), back = liftAndMoment(trim.alpha, -dq);
    PitchDerivatives d;
    d.liftAlpha = (up.first - down.first) / (2.0 * da);
    d.momentAlpha = (up.second - down.second) / (2.0 * da);
    d.momentRate = (pitching.second - back.second) / (2.0 * dq);
    return d;
}

} // namespace

// A 5 km/h push on the speed from the trim: the speed swaps with height and the swing
// shrinks. Lanchester's pi sqrt(2) V / g holds the angle of attack fixed; this glider's
// long tail damps the pitch rate of the phugoid, and with the rate q the moment balance
// lowers the angle of attack by q Mq/Ma, which takes lift off each pull-up. That stretches
// the period by sqrt(1 + k), k = La Mq / (Ma m V). The same fall in angle of attack lowers
// the induced drag on each pull-up, which takes damping away where the induced drag is
// large; a forward centre of gravity (a large Ma) keeps k small enough that the drag still
// damps the swing down to the slowest trimmed glide.
TEST_F(GliderModes, PhugoidIsDampedAtItsPeriodWithPitchDamping)
{
    // the tailplane: both halves, quarter-chord station, lifting-line slope of a 0.1/deg
    // section at aspect ratio 6
    const double tailArea = 2.0 * 1.6 * (0.62 + 0.45) / 2.0, tailX = -5.223;
    const double tailSlope = 0.1 / degree / (1.0 + 0.1 / degree / (M_PI * 6.0));
    for (const MassCase& m : massCases)
        for (double speedKmh : tableSpeeds(m)) {
            SCOPED_TRACE(std::string(m.name) + " " + std::to_string(speedKmh) + " km/h");
            const double airspeed = trueAirspeed(speedKmh);
            const GliderRig::Trim trim = trimmed(m, speedKmh);
            const double mass = rig.mass.totalMass;
            const PitchDerivatives d = pitchDerivatives(rig, trim, airspeed);
            // the tail alone, by strip theory: its angle of attack grows by q lt / V
            const double tailArm = rig.mass.centreOfGravity.x - tailX;
            const double tailDamping = -0.5 * Vnt::airDensityAt(nullptr, rig.startAltitude) * airspeed * tailArea *
                                       tailSlope * tailArm * tailArm;
            const double k = d.liftAlpha * d.momentRate / (d.momentAlpha * mass * airspeed);
            const double lanchester = M_PI * std::sqrt(2.0) * airspeed / VntAircraftState::gravity;
            const double expected = lanchester * std::sqrt(1.0 + k);

            trimmed(m, speedKmh);
            VntAircraftState& s = rig.aircraft;
            s.localVelocity *= (airspeed + 5.0 * kmh) / airspeed;
            s.setBodyVelocity(transformVector(s.localToBody, s.localVelocity));
            const std::vector<GliderRig::Sample> flight = rig.record(200.0);
            std::vector<double> t, v;
            for (const GliderRig::Sample& sample : flight)
                if (sample.time > 5.0) { // after the short-period motion
                    t.push_back(sample.time);
                    v.push_back(sample.airspeed);
                }
            const Oscillation phugoid = analyse(t, v, 100); // 2 s either side
            std::printf("%-8s %3.0f km/h: Mq %6.0f (tail %6.0f) k %.2f; phugoid period %5.1f s (Lanchester %5.1f, "
                        "with pitch damping %5.1f), swing ratio per period %.3f, damping %6.4f\n",
                        m.name, speedKmh, d.momentRate, tailDamping, k, phugoid.period, lanchester, expected,
                        phugoid.swingRatio, phugoid.damping);
            // the wing and fuselage add or take a few per cent of the tail's pitch damping
            EXPECT_NEAR(d.momentRate / tailDamping, 1.05, 0.1);
            EXPECT_LT(d.momentAlpha, 0.0); // statically stable
            EXPECT_GE(phugoid.swings, 6);
            EXPECT_NEAR(phugoid.period, expected, 0.1 * expected);
            EXPECT_LT(phugoid.swingRatio, 1.0);
            if (speedKmh >= 90.0) {
                EXPECT_LT(phugoid.swingRatio, 0.97);
            }
            if (speedKmh >= 130.0) {
                EXPECT_GE(phugoid.damping, 0.02);
            } else if (speedKmh >= 100.0) {
                EXPECT_GE(phugoid.damping, 0.01);
            }
        }
}

// The centre of gravity lies ahead of the neutral point by a trainer's static margin: the
// pitching moment's slope with angle of attack, over the lift's, puts the neutral point
// 10-35 % of the mean chord behind the centre of gravity at the aft limit, more with two crew.
TEST_F(GliderModes, StaticMarginIsATrainersAtTheAftLimit)
{
    double margins[2] = {0.0, 0.0};
    for (int i = 0; i < 2; ++i) {
        const MassCase& m = massCases[i];
        const GliderRig::Trim trim = trimmed(m, 100.0);
        const PitchDerivatives d = pitchDerivatives(rig, trim, trueAirspeed(100.0));
        margins[i] = -d.momentAlpha / d.liftAlpha; // m
        std::printf("%-8s centre of gravity %.3f m, static margin %.3f m (%.0f %% of the mean chord)\n", m.name,
                    rig.mass.centreOfGravity.x, margins[i], 100.0 * margins[i] / 0.93);
    }
    EXPECT_GT(margins[0], 0.1 * 0.93);
    EXPECT_LT(margins[0], 0.35 * 0.93);
    EXPECT_LT(margins[0], margins[1]);
}

// From a trimmed 90 km/h glide the stick comes back at an eighth of its travel a second,
// is held full back, and full rudder joins it (pro-spin controls). At the aft limit of the
// centre of gravity, a light pilot alone, the wing's lift breaks and the nose drops well
// through the horizon. At the forward limit, a heavy pilot alone, full back stick only
// mushes short of the stall, and the pro-spin controls give a turn, not a spin.
TEST_F(GliderModes, AtTheAftLimitTheStallDropsTheNoseAtTheForwardLimitItMushes)
{
    struct Limit
    {
        MassCase crew;
        bool aft;
    };
    const Limit limits[] = {{{"aft limit", 70.0, 0.0}, true}, {{"forward limit", 110.0, 0.0}, false}};
    constexpr double dt = 0.02;
    for (const Limit& limit : limits) {
        SCOPED_TRACE(limit.crew.name);
        Btk::srand(7); // the stall buffet's
        const GliderRig::Trim trim = trimmed(limit.crew, 90.0);
        VntAircraftControls& c = rig.aircraft.ownControls;
        const VntAircraftState& s = rig.aircraft;
        // the highest angle of attack in the pull, the lowest pitch with the stick fully back
        double lowestPitch = INFINITY, highestAlpha = -INFINITY;
        for (int i = 0; i < int(20.0 / dt); ++i) {
            c.elevator = std::min(1.0, trim.elevator + i * dt / 8.0);
            rig.step(dt);
            highestAlpha = std::max(highestAlpha, s.alpha);
            if (c.elevator >= 1.0)
                lowestPitch = std::min(lowestPitch, s.pitch);
        }
        c.rudder = 1.0;
        double turn = 0.0, alpha = 0.0; // means over the last 7 s of 12
        for (int i = 0; i < int(12.0 / dt); ++i) {
            rig.step(dt);
            if (i >= int(5.0 / dt)) {
                turn += std::fabs(s.turnRate) / (7.0 / dt);
                alpha += s.alpha / (7.0 / dt);
            }
        }
        std::printf("%-13s at full back: lowest pitch %5.1f deg, highest alpha %5.1f deg; pro-spin: turn %5.1f deg/s, alpha %5.1f deg\n",
                    limit.crew.name, lowestPitch / degree, highestAlpha / degree, turn, alpha / degree);
        // The wing root sits 1.5 deg above the body and its section's lift tops out at
        // 14-15 deg: a glider whose lift never breaks there porpoises at 14-15 deg, its nose
        // bobbing a few degrees below the horizon; a stall break carries the wing well past
        // its top and drops the nose through its slowest glide's attitude.
        if (limit.aft) {
            EXPECT_GT(highestAlpha, 16.5 * degree);
            EXPECT_LT(lowestPitch, -8.0 * degree);
        } else {
            EXPECT_LT(highestAlpha, 12.0 * degree);
            EXPECT_LT(turn, 40.0);
            EXPECT_LT(alpha, 12.0 * degree);
        }
    }
}

// Stick and trim neutral, hands off: both loadings trim where a trainer is flown.
TEST_F(GliderModes, TrimsBetweenEightyFiveAndAHundredHandsOff)
{
    for (const MassCase& m : massCases) {
        const double speed = neutralTrimSpeed(m);
        std::printf("%-8s neutral trim %.1f km/h\n", m.name, speed);
        EXPECT_GE(speed, 85.0) << m.name;
        EXPECT_LE(speed, 100.0) << m.name;
    }
}

// A pull that leaves the glider pitching up at 6 deg/s: the angle of attack stops moving
// within 2 s. Its rate is what settles; the phugoid that the pull also starts moves the
// angle of attack too, but a hundred times more slowly.
TEST_F(GliderModes, ShortPeriodPitchMotionSettlesWithinTwoSeconds)
{
    for (const MassCase& m : massCases)
        for (double speedKmh : tableSpeeds(m)) {
            SCOPED_TRACE(std::string(m.name) + " " + std::to_string(speedKmh) + " km/h");
            trimmed(m, speedKmh);
            rig.aircraft.bodyRates.y = 6.0 * degree;
            const std::vector<GliderRig::Sample> flight = rig.record(6.0);
            double peak = 0.0, late = 0.0; // rad/s
            for (size_t i = 1; i < flight.size(); ++i) {
                const double rate = std::fabs(flight[i].alpha - flight[i - 1].alpha) / (flight[i].time - flight[i - 1].time);
                peak = std::max(peak, rate);
                if (flight[i].time >= 2.0)
                    late = std::max(late, rate);
            }
            std::printf("%-8s %3.0f km/h: short period alpha rate peak %.2f deg/s, after 2 s %.3f deg/s\n", m.name,
                        speedKmh, peak / degree, late / degree);
            EXPECT_GT(peak, 1.0 * degree); // the pull did disturb it
            EXPECT_LT(late, 0.1 * peak);
        }
}

// 5 deg of bank and hands off: the bank dies away or at worst doubles slowly, as a
// trainer's spiral mode should, down to the slowest trimmed glide.
TEST_F(GliderModes, SpiralModeConvergesOrDoublesSlowly)
{
    for (const MassCase& m : massCases)
        for (double speedKmh : tableSpeeds(m)) {
            SCOPED_TRACE(std::string(m.name) + " " + std::to_string(speedKmh) + " km/h");
            trimmed(m, speedKmh, 5.0 * degree);
            const std::vector<GliderRig::Sample> flight = rig.record(30.0);
            // after the Dutch roll has died away, the bank follows the spiral mode alone
            const double early = flight[10.0 / 0.02 - 1].roll, late = flight.back().roll;
            const double doubling = late / early > 1.0 ? 20.0 * std::log(2.0) / std::log(late / early) : INFINITY;
            std::printf("%-8s %3.0f km/h: bank %.2f deg at 10 s, %.2f deg at 30 s, time to double %.0f s\n", m.name,
                        speedKmh, early / degree, late / degree, doubling);
            EXPECT_GT(doubling, 20.0);
        }
}

// From 45 deg left to 45 deg right with full aileron, the rudder centring the yaw string
// as a pilot does: 3 to 6 s from 90 to 130 km/h, where a trainer is judged. The aileron's
// lift against the wing's roll damping sets the helix angle p b / 2V, so the time falls as
// 1 / V; near the stall the yaw of the rolling wing outruns the rudder and the sideslip
// against the dihedral holds the roll back a little more.
TEST_F(GliderModes, FullAileronRollsFromBankToBankInThreeToSixSeconds)
{
    for (const MassCase& m : massCases)
        for (double speedKmh : tableSpeeds(m)) {
            SCOPED_TRACE(std::string(m.name) + " " + std::to_string(speedKmh) + " km/h");
            trimmed(m, speedKmh, -45.0 * degree);
            VntAircraftState& s = rig.aircraft;
            rig.aircraft.ownControls.aileron = 1.0;
            double reached = INFINITY, sideslip = 0.0;
            for (int i = 1; i <= 500 && reached == INFINITY; ++i) { // 10 s at most
                // full rudder at 10 deg of sideslip, the yaw string's way
                rig.aircraft.ownControls.rudder = std::max(-1.0, std::min(1.0, s.beta / (10.0 * degree)));
                rig.step(0.02);
                sideslip = std::max(sideslip, std::fabs(s.beta));
                if (s.roll >= 45.0 * degree)
                    reached = i * 0.02;
            }
            std::printf("%-8s %3.0f km/h: 45-45 bank reversal in %.1f s, sideslip up to %.0f deg\n", m.name, speedKmh,
                        reached, sideslip / degree);
            EXPECT_LT(reached, 10.0);
            if (speedKmh >= 90.0 && speedKmh <= 130.0) {
                EXPECT_GE(reached, 3.0);
                EXPECT_LE(reached, 6.0);
            }
        }
}

// Stick forward for speed: the hands-off elevator position moves nose-down as the trim
// speed grows, at both ends of the centre-of-gravity range.
TEST_F(GliderModes, TrimElevatorMovesForwardWithSpeed)
{
    for (const MassCase& m : massCases) {
        double previous = INFINITY;
        for (double speedKmh : tableSpeeds(m)) {
            const double elevator = trimmed(m, speedKmh).elevator;
            EXPECT_LT(elevator, previous) << m.name << " " << speedKmh << " km/h";
            EXPECT_GT(elevator, -1.0);
            EXPECT_LT(elevator, 1.0);
            previous = elevator;
        }
    }
}

// Full airbrakes: a glide no flatter than 1:7 at 1.3 times the stall speed, and at least
// 2.5 m/s of sink at 100 km/h, the approach control a trainer's pilot relies on.
TEST_F(GliderModes, FullAirbrakesSteepenTheGlide)
{
    for (const MassCase& m : massCases) {
        const double stall = stallEdges[&m - massCases];
        rig.setCrew(m.frontKg, m.rearKg);
        rig.aircraft.ownControls.airbrakes = 1.0;
        for (double speedKmh : {1.3 * stall, 100.0}) {
            SCOPED_TRACE(std::string(m.name) + " " + std::to_string(speedKmh) + " km/h");
            const double airspeed = trueAirspeed(speedKmh);
            const GliderRig::Trim trim = rig.trim(airspeed);
            ASSERT_TRUE(trim.converged);
            std::printf("%-8s full airbrakes at %3.0f km/h (stall %2.0f): glide 1:%.1f, sink %.2f m/s\n", m.name,
                        speedKmh, stall, trim.glideRatio(), trim.sink(airspeed));
            if (speedKmh < 100.0 || speedKmh == 1.3 * stall) {
                EXPECT_LE(trim.glideRatio(), 7.0);
            }
            if (speedKmh == 100.0) {
                EXPECT_GE(trim.sink(airspeed), 2.5);
            }
        }
        rig.aircraft.ownControls.airbrakes = 0.0;
    }
}
