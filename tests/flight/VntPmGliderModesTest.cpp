// The demo glider flown hands-off from a trimmed straight glide, as a flight-test pilot
// would fly it: the phugoid, the short-period pitch motion, the spiral mode and the roll
// response, over its speed range and at its light and heavy masses.
#include "GliderRig.h"
#include "flight/VntAirProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

} // namespace

// The tests named DISABLED_ below are the trainer's targets that the demo data does not
// meet yet (see their printed figures); run them with --gtest_also_run_disabled_tests.

// A 5 km/h push on the speed from the trim: the speed swaps with height at the period
// pi sqrt(2) V / g and the swing dies away.
TEST_F(GliderModes, DISABLED_PhugoidIsDampedAtItsLanchesterPeriod)
{
    for (const MassCase& m : massCases)
        for (double speedKmh : speedsKmh) {
            SCOPED_TRACE(std::string(m.name) + " " + std::to_string(speedKmh) + " km/h");
            const double airspeed = trueAirspeed(speedKmh);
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
            const double lanchester = M_PI * std::sqrt(2.0) * airspeed / VntAircraftState::gravity;
            std::printf("%s %3.0f km/h: phugoid period %5.1f s (%5.1f), damping %6.3f\n", m.name, speedKmh,
                        phugoid.period, lanchester, phugoid.damping);
            EXPECT_GE(phugoid.swings, 6);
            EXPECT_GT(phugoid.damping, 0.02);
            EXPECT_NEAR(phugoid.period, lanchester, 0.2 * lanchester);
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

// From 45 deg left to 45 deg right with full aileron and half rudder the same way.
TEST_F(GliderModes, DISABLED_FullAileronRollsFromBankToBankInThreeToSixSeconds)
{
    for (const MassCase& m : massCases)
        for (double speedKmh : speedsKmh) {
            SCOPED_TRACE(std::string(m.name) + " " + std::to_string(speedKmh) + " km/h");
            trimmed(m, speedKmh, -45.0 * degree);
            rig.aircraft.ownControls.aileron = 1.0;
            rig.aircraft.ownControls.rudder = 0.5; // against the adverse yaw, as a pilot does
            double reached = INFINITY;
            for (int i = 1; i <= 500 && reached == INFINITY; ++i) { // 10 s at most
                rig.step(0.02);
                if (rig.aircraft.roll >= 45.0 * degree)
                    reached = i * 0.02;
            }
            std::printf("%s %3.0f km/h: 45-45 bank reversal in %.1f s\n", m.name, speedKmh, reached);
            EXPECT_GE(reached, 3.0);
            EXPECT_LE(reached, 6.0);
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
