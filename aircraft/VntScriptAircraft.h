// A glider replaying an IGC flight log: loads the fixes into the playback path (with the
// altitudes shifted onto our terrain unless the file is one of ours), takes over the header
// and the declared task, and each sub-step moves the whole aircraft state from the track:
// straight interpolation next to the ends of the data, elsewhere the replay flight state
// (velocities by central differences, wind from the circles, coordinated bank, pitch from
// the energy balance, control deflections from the attitude rates, gear and airbrakes of
// a landing glider).
#pragma once

#include "aircraft/VntPlaybackAircraft.h"
#include "aircraft/WindCalc.h"
#include "base/VntLowPass.h"
#include "base/VntStdAtmosphere.h"

#include <cstdint>
#include <string>

class VntTerrainSurface;

class VntScriptAircraft : public VntPlaybackAircraft
{
public:
    explicit VntScriptAircraft(const std::string& aircraftId);
    ~VntScriptAircraft() override;

    // Reads the IGC file; the adjustments move the first and last altitude onto the terrain
    // below them, spread linearly over the fixes. False for an unreadable file or one
    // without fixes.
    bool loadIgcFlight(const std::string& path, VntTerrainSurface* terrain, bool adjustStart, bool adjustEnd);
    // Restarts at the first fix plus startOffset and shows the aircraft there.
    void rewind();
    void update(double dt, VntFlightContext* flight) override;
    // Pilot name, and the competition id in brackets when there is one.
    void updateLabel() override;
    // Every state value from the smoothed track at replayTime.
    void replayStep(double dt, VntFlightContext& flight);

    std::string igcPath;
    double startOffset = 0.0; // s after the first fix where the replay starts
    double lastLatitude = 0.0, lastLongitude = 0.0, lastAltitude = 0.0; // deg, deg, m
    double lastHeading = 0.0, lastRoll = 0.0, lastPitch = 0.0;         // rad
    BtkVec3d lastCartesian; // m, earth-centred
    uint8_t day = 1, month = 7;
    std::string dateText;   // "day/month yy"
    bool gearCheckPending = true;
    int32_t utcOffset = 0;  // h, shown with the replay time
    bool ownLog = false;    // written by this simulator: no altitude adjustment
    WindCalc windCalc;
    BtkVec3d windEstimate;  // m/s, north, east, down
    int32_t windFixIndex = 0;
    VntLowPass iasFilter, speedFilter, sinkFilter, bankFilter;
    VntStdAtmosphere standardAtmosphere;
    double filteredAirspeed = 0.0;     // m/s, of this step
    double previousAirspeed2 = -9999.0; // m/s, two steps back; -9999 while there is none

protected:
    // Track progress, ribbon and the one-time gear check after the state has moved.
    void finishStep(double dt, VntFlightContext& flight, double ribbonTime);
    // Linear between raw fix cursor and the next, for the ends of the data.
    void straightStep(VntFlightContext& flight);
    void moveLabelNode(double extraHeight);
    void extendGear();
    void retractGear();
    // Gear and airbrakes of a landing glider at height h (m) and speed v (m/s).
    void animateGear(double h, double v, double speedLimit, bool sinking, const VntFlightContext& flight);
    void placeAt(const VntRawFix& fix);
};
