// A headless glider: the flight-dynamics parts of one aircraft (configuration, mass model,
// landing gear, panel aero model) around a VntAircraftState, stepped in the aircraft's
// order over flat terrain in calm air with fixed controls. Also finds the steady straight
// glide at a given airspeed (the trim) by Newton iteration on the force balance, sets the
// crew, and records a hands-off flight for the dynamic-mode tests.
#pragma once

#include "FlightTestSupport.h"
#include "base/BtkApplicationPaths.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntLandingGear.h"
#include "flight/VntPmAeroModel.h"

#include "flight/VntAircraftMassElement.h"

#include <cmath>
#include <string>
#include <vector>

class GliderRig
{
public:
    // Steady straight glide: angle of attack and glide-path angle (rad, descending
    // positive) and the elevator input that holds it.
    struct Trim
    {
        double alpha = 0.0, gamma = 0.0, elevator = 0.0;
        bool converged = false;
        double sink(double airspeed) const { return airspeed * std::sin(gamma); }           // m/s
        double glideRatio() const { return 1.0 / std::tan(gamma); }
    };

#ifdef VT_SOURCE_DIR
    static std::string dataFolder() { return std::string(VT_SOURCE_DIR) + "/data"; }
    // Loads the aircraft of that id from the source tree's data folder.
    bool load(const std::string& aircraftId = "vt-trainer") { return load(aircraftId, dataFolder()); }
#endif

    bool load(const std::string& aircraftId, const std::string& dataFolder)
    {
        Btk::dataDir = dataFolder;
        const std::string folder = dataFolder + "/aircraft/" + aircraftId + "/";
        aircraft.config = &config;
        aircraft.massModel = &mass;
        aircraft.aeroModel = &aero;
        return config.open(folder + "config.dat", &aircraft) && mass.initialize(folder + "mass.dat", &aircraft) &&
               gear.readConfig(folder + "gear.dat", &aircraft) && aero.initialize(folder + "aero.dat", &aircraft);
    }

    // Places the aircraft heading north at startAltitude in a straight flight at the
    // airspeed (m/s) with angle of attack alpha and glide-path angle gamma (rad), banked
    // by roll (rad) about its own x axis.
    void place(double airspeed, double alpha, double gamma, double roll = 0.0)
    {
        VntAircraftState& state = aircraft;
        state.reset();
        state.setPosition(latitude, longitude, startAltitude);
        state.setAttitude(0.0, alpha - gamma, roll);
        state.localVelocity = {airspeed * std::cos(gamma), 0.0, airspeed * std::sin(gamma)};
        state.setBodyVelocity(transformVector(state.localToBody, state.localVelocity));
        state.setAirVelocity(state.bodyVelocity);
        state.getTerrainElevation(&terrain);
        mass.update(0.0, &aircraft, nullptr);
        config.update(&aircraft);
    }

    // Crew masses (kg) of the seats named "Front pilot" and "Rear pilot"; 0 leaves one empty.
    void setCrew(double frontKg, double rearKg)
    {
        for (auto& element : mass.elements) {
            if (element->name == "Front pilot")
                element->mass = frontKg;
            else if (element->name == "Rear pilot")
                element->mass = rearKg;
        }
        mass.update(0.0, &aircraft, nullptr);
    }

    // One sample of a recorded flight.
    struct Sample
    {
        double time = 0.0;                           // s
        double airspeed = 0.0;                       // m/s
        double alpha = 0.0, beta = 0.0;              // rad
        double pitch = 0.0, roll = 0.0;              // rad
        BtkVec3d rates;                              // rad/s, body axes
    };

    // Flies on with the present controls for the given time, a sample per sub-step.
    std::vector<Sample> record(double seconds, double dt = 0.02)
    {
        std::vector<Sample> samples;
        const int steps = static_cast<int>(seconds / dt + 0.5);
        samples.reserve(steps);
        for (int i = 1; i <= steps; ++i) {
            step(dt);
            const VntAircraftState& s = aircraft;
            samples.push_back({i * dt, s.trueAirspeed, s.alpha, s.beta, s.pitch, s.roll, s.bodyRates});
        }
        return samples;
    }

    // Forces and moments of the parts at the present state, without integrating.
    void computeForces(double dt)
    {
        aero.compute(dt, &aircraft, nullptr);
        force = aero.force;
        moment = aero.moment;
        if (aircraft.altitude - aircraft.terrainQuery.elevation < 25.0) {
            gear.update(dt, &aircraft, &terrain);
            force += gear.force;
            moment += gear.moment;
        }
    }

    // One physics sub-step in the aircraft's order.
    void step(double dt)
    {
        aircraft.step(dt, nullptr, &terrain);
        mass.update(dt, &aircraft, nullptr);
        config.update(&aircraft);
        computeForces(dt);
        aircraft.applyForces(force, moment, mass);
    }

    // Residual of the steady glide: body x and z force and pitching moment, per weight.
    BtkVec3d glideResidual(double airspeed, double alpha, double gamma, double elevator)
    {
        aircraft.ownControls.elevator = elevator;
        place(airspeed, alpha, gamma);
        computeForces(0.0);
        const double weight = mass.totalMass * VntAircraftState::gravity;
        const BtkVec3d gravityBody = transformVector(aircraft.localToBody, {0.0, 0.0, 1.0});
        return {force.x / weight + gravityBody.x, force.z / weight + gravityBody.z, moment.y / weight};
    }

    Trim trim(double airspeed)
    {
        Trim t;
        double x[3] = {0.05, 0.03, 0.0};
        for (int iteration = 0; iteration < 30; ++iteration) {
            const BtkVec3d r = glideResidual(airspeed, x[0], x[1], x[2]);
            if (std::fabs(r.x) + std::fabs(r.y) + std::fabs(r.z) < 1e-10) {
                t.converged = true;
                break;
            }
            double jacobian[3][3];
            for (int j = 0; j < 3; ++j) {
                double probe[3] = {x[0], x[1], x[2]};
                const double h = 1e-6;
                probe[j] += h;
                const BtkVec3d rp = glideResidual(airspeed, probe[0], probe[1], probe[2]);
                jacobian[0][j] = (rp.x - r.x) / h;
                jacobian[1][j] = (rp.y - r.y) / h;
                jacobian[2][j] = (rp.z - r.z) / h;
            }
            double delta[3];
            if (!solve3(jacobian, {-r.x, -r.y, -r.z}, delta))
                break;
            for (int j = 0; j < 3; ++j)
                x[j] += delta[j];
        }
        t.alpha = x[0];
        t.gamma = x[1];
        t.elevator = x[2];
        return t;
    }

    FakeAircraft aircraft;
    VntAircraftConfig config;
    VntAircraftMass mass;
    VntLandingGear gear;
    VntPmAeroModel aero;
    FlatTerrain terrain{0.0};
    BtkVec3d force, moment; // N, N m of the last computeForces
    double latitude = 46.0, longitude = 8.0; // deg
    double startAltitude = 300.0;            // m, of place() and the trim

private:
    // Cramer's rule; false for a singular system.
    static bool solve3(const double a[3][3], const BtkVec3d& b, double out[3])
    {
        auto det = [](const double m[3][3]) {
            return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                   m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        };
        const double d = det(a);
        if (std::fabs(d) < 1e-300)
            return false;
        for (int j = 0; j < 3; ++j) {
            double m[3][3];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    m[r][c] = c == j ? b[r] : a[r][c];
            out[j] = det(m) / d;
        }
        return true;
    }
};
