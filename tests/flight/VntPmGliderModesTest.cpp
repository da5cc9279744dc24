// The demo glider flown hands-off from a trimmed straight glide, as a flight-test pilot
// would fly it: the phugoid, the short-period pitch motion, the spiral mode and the roll
// response, over its speed range and at its light and heavy masses.
#include "GliderRig.h"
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
// solo with a light pilot (the aft centre of gravity); two crew at the reference mass (the forward one)
const MassCase massCases[] = {{"light", 70.0, 0.0}, {"heavy", 90.0, 90.0}};
const double speedsKmh[] = {80.0, 100.0, 130.0, 160.0};

class GliderModes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.load());
        rig.startAltitude = 1000.0; // minutes of flight above the gear's reach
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

    GliderRig rig;
};

// Period (s) and damping ratio of an oscillation from its turning points: the decrement
// of the swing between one pair of turning points and the pair a period later.
struct Oscillation
{
    double period = 0.0, damping = 0.0;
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
// does not grow. Lanchester's pi sqrt(2) V / g holds the angle of attack fixed; this
// glider's long tail damps the pitch rate of the phugoid, and with the rate q the moment
// balance lowers the angle of attack by q Mq/Ma, which takes lift off each pull-up. That
// stretches the period by sqrt(1 + k), k = La Mq / (Ma m V): by a third to a half at
// the aft centre of gravity. The same fall in angle of attack lowers the induced drag on
// each pull-up, so at the slow speeds the phugoid is barely damped; where the induced
// drag is small (lift coefficient under 0.5) the drag damps it as 1 / (sqrt(2) L/D) does.
TEST_F(GliderModes, PhugoidIsDampedAtItsPeriodWithPitchDamping)
{
    // the tailplane: both halves, quarter-chord station, lifting-line slope of a 0.1/deg
    // section at aspect ratio 6
    const double tailArea = 2.0 * 1.6 * (0.62 + 0.45) / 2.0, tailX = -5.223;
    const double tailSlope = 0.1 / degree / (1.0 + 0.1 / degree / (M_PI * 6.0));
    for (const MassCase& m : massCases)
        for (double speedKmh : speedsKmh) {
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
            const double liftCoefficient =
                2.0 * mass * VntAircraftState::gravity /
                (Vnt::airDensityAt(nullptr, rig.startAltitude) * airspeed * airspeed * rig.config.wingArea);

            trimmed(m, speedKmh);
            VntAircraftState& s = rig.aircraft;
            s.localVelocity *= (airspeed + 5.0 * kmh) / airspeed;
            s.setBodyVelocity(transformVector(s.localToBody, s.localVelocity));
            const std::vector<GliderRig::Sample> flight = rig.record(150.0);
            std::vector<double> t, v;
            for (const GliderRig::Sample& sample : flight)
                if (sample.time > 5.0) { // after the short-period motion
                    t.push_back(sample.time);
                    v.push_back(sample.airspeed);
                }
            const Oscillation phugoid = analyse(t, v, 100); // 2 s either side
            const double textbook = 1.0 / (std::sqrt(2.0) * trim.glideRatio());
            std::printf("%s %3.0f km/h: Mq %6.0f (tail %6.0f) k %.2f; phugoid period %5.1f s (Lanchester %5.1f, with "
                        "pitch damping %5.1f), damping %6.3f (1/(sqrt2 L/D) %5.3f, CL %.2f)\n",
                        m.name, speedKmh, d.momentRate, tailDamping, k, phugoid.period, lanchester, expected,
                        phugoid.damping, textbook, liftCoefficient);
            // the wing and fuselage add or take a few per cent of the tail's pitch damping
            EXPECT_NEAR(d.momentRate / tailDamping, 1.05, 0.1);
            EXPECT_GE(phugoid.swings, 6);
            EXPECT_NEAR(phugoid.period, expected, 0.1 * expected);
            EXPECT_GT(phugoid.damping, 0.0);
            if (liftCoefficient < 0.5) {
                EXPECT_GT(phugoid.damping, 0.8 * textbook);
            }
        }
}

// A pull that leaves the glider pitching up at 6 deg/s: the angle of attack stops moving
// within 2 s. Its rate is what settles; the phugoid that the pull also starts moves the
// angle of attack too, but a hundred times more slowly.
TEST_F(GliderModes, ShortPeriodPitchMotionSettlesWithinTwoSeconds)
{
    for (const MassCase& m : massCases)
        for (double speedKmh : speedsKmh) {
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
            std::printf("%s %3.0f km/h: short period alpha rate peak %.2f deg/s, after 2 s %.3f deg/s\n", m.name,
                        speedKmh, peak / degree, late / degree);
            EXPECT_GT(peak, 1.0 * degree); // the pull did disturb it
            EXPECT_LT(late, 0.1 * peak);
        }
}

// 5 deg of bank and hands off: the bank dies away or at worst doubles slowly, as a
// trainer's spiral mode should.
TEST_F(GliderModes, SpiralModeConvergesOrDoublesSlowly)
{
    for (const MassCase& m : massCases)
        for (double speedKmh : speedsKmh) {
            SCOPED_TRACE(std::string(m.name) + " " + std::to_string(speedKmh) + " km/h");
            trimmed(m, speedKmh, 5.0 * degree);
            const std::vector<GliderRig::Sample> flight = rig.record(60.0);
            // after the Dutch roll has died away, the bank follows the spiral mode alone
            const double early = flight[20.0 / 0.02 - 1].roll, late = flight.back().roll;
            const double doubling = late / early > 1.0 ? 40.0 * std::log(2.0) / std::log(late / early) : INFINITY;
            std::printf("%s %3.0f km/h: bank %.2f deg at 20 s, %.2f deg at 60 s, time to double %.0f s\n", m.name,
                        speedKmh, early / degree, late / degree, doubling);
            EXPECT_GT(doubling, 30.0);
            EXPECT_LT(std::fabs(late), 15.0 * degree);
        }
}

// From 45 deg left to 45 deg right with full aileron, the rudder centring the yaw string
// as a pilot does. The aileron's lift against the wing's roll damping sets the helix
// angle p b / 2V, so the roll rate grows with the airspeed and the time falls as 1 / V:
// 3 to 6 s at 100 km/h (about 1.4 times the stall speed, where a trainer is judged), and
// that many seconds times 100 km/h / V at the other speeds. Near the stall (80 km/h) the
// yaw of the rolling wing outruns the rudder and the sideslip against the dihedral holds
// the roll back by a few per cent more.
TEST_F(GliderModes, FullAileronRollsFromBankToBankInThreeToSixSecondsAtAHundred)
{
    for (const MassCase& m : massCases)
        for (double speedKmh : speedsKmh) {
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
            const double atHundred = reached * speedKmh / 100.0;
            std::printf("%s %3.0f km/h: 45-45 bank reversal in %.1f s (%.1f s at 100 km/h), sideslip up to %.0f deg\n",
                        m.name, speedKmh, reached, atHundred, sideslip / degree);
            EXPECT_GE(atHundred, 3.0);
            EXPECT_LE(atHundred, 6.0);
        }
}

// Stick forward for speed: the hands-off elevator position moves nose-down as the trim
// speed grows, at both ends of the centre-of-gravity range.
TEST_F(GliderModes, TrimElevatorMovesForwardWithSpeed)
{
    for (const MassCase& m : massCases) {
        double previous = INFINITY;
        for (double speedKmh : speedsKmh) {
            const double elevator = trimmed(m, speedKmh).elevator;
            EXPECT_LT(elevator, previous) << m.name << " " << speedKmh << " km/h";
            EXPECT_GT(elevator, -1.0);
            EXPECT_LT(elevator, 1.0);
            previous = elevator;
        }
    }
}
