/*
 * Copies the aircraft's state into the flat sample that the output formats read. takeAircraft()
 * builds on takeState() and adds the forces; the clock, altimeter reference and radio channel stay
 * as the caller set them.
 */
#include "net/links/VntTelemetrySample.h"

#include "flight/VntAircraftBase.h"
#include "flight/VntAircraftState.h"
#include "weather/VntAtmosphere.h"

void VntTelemetrySample::takeState(const VntAircraftState& state, VntAtmosphere* atmosphere)
{
    latitude = state.latitude;
    longitude = state.longitude;
    altitude = state.altitude;
    terrainElevation = state.terrainQuery.elevation;
    roll = state.roll;
    pitch = state.pitch;
    heading = state.heading;
    compassHeading = state.noseHeading;
    turnRate = state.turnRate;
    bodyRates = state.bodyRates;
    bodyVelocity = state.bodyVelocity;
    airVelocity = state.airVelocity;
    bodyAcceleration = state.bodyAcceleration;
    airspeed = state.trueAirspeed;
    alpha = state.alpha;
    beta = state.beta;
    vario = state.vario;
    averageVario = state.varioAverage;
    nettoVario = state.airmassVerticalSpeed;
    // The local z axis points down, so a z velocity of -2 m/s is a climb of 2.
    climbRate = -state.localVelocity.z;
    attitude = state.attitude;
    // Uses the altitude copied above, so this must follow it.
    if (atmosphere) {
        pressure = atmosphere->getPressure(altitude);
        density = atmosphere->getDensity(altitude);
        temperature = atmosphere->getTemperature(altitude);
    }
}

void VntTelemetrySample::takeAircraft(const VntAircraftBase& aircraft, VntAtmosphere* atmosphere)
{
    takeState(aircraft, atmosphere);
    loadFactor = aircraft.getLoadFactor();
    // Turns g into m/s^2 along the same axes.
    specificForce = loadFactor * VntAircraftState::gravity;
}
