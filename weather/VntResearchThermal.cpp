/*
 * Computes the vertical air speed of a thermal as a steady part plus a replayed fluctuation, and
 * fills the tables both parts are looked up in. The readers parse into a local table and assign it
 * to the member only once the whole parse has succeeded, so a failed read leaves the earlier table
 * in place. A speed query first asks relativeRadius for the relative distance and the fade factor,
 * then uses that distance in both the lift and the noise profile. With no series loaded, the
 * steady part alone is returned.
 */
#include "weather/VntResearchThermal.h"

#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "base/BtkSimContext.h"
#include "weather/VntLiftProfiles.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>

namespace {

// Every reader message goes to standard error as a line and to the log.
void report(BtkLogLevel level, const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    // The text goes through "%s" because it contains file paths: a percent sign in one would
    // otherwise be taken as a format directive.
    logPrintf(level, "%s", text.c_str());
}

} // namespace

VntResearchThermal::VntResearchThermal(VntAtmosphere* atmosphere, double latitude, double longitude, double base,
                                       float height, float radiusM, float strengthMs, float extraValue, float lifeS,
                                       float birthS)
    : VntThermal(atmosphere, latitude, longitude, base, height, radiusM, strengthMs, extraValue, lifeS, birthS)
{
}

VntResearchThermal::~VntResearchThermal() = default;

double VntResearchThermal::verticalSpeed(double latitude, double longitude, double altitude)
{
    double q = 0.0, f = 0.0;
    if (!relativeRadius(latitude, longitude, altitude, q, f))
        return 0.0;
    // The fade factor f scales this steady part only.
    const double lift = strength * liftProfile.lookup(ageFraction(), q) * f;

    // The series loops in whole seconds; the readers refuse less than one, and a table
    // filled some other way with less than a second gives no fluctuation.
    const int64_t period = int64_t(thermalData.size() / samplesPerSecond); // s
    // Integer division drops an unfinished last second: 2500 samples give a period of 2, and the
    // last 500 are not replayed.
    if (period <= 0)
        return lift;
    const double t = BtkSimContext::current().physicsTime();
    const double whole = std::trunc(t);
    // Only the whole seconds are wrapped, and the fraction is added back to keep the 1 ms
    // resolution. With t = 7.25 and a period of 3, 7 % 3 = 1 and tau = 1.25.
    const double tau = double(int64_t(whole) % period) + (t - whole);
    // Not faded: the fluctuation keeps its amplitude wherever the column exists.
    return lift + thermalData.lookup(tau) * noiseProfile.lookup(q);
}

double VntResearchThermal::turbulence(double, double, double)
{
    return 0.0;
}

bool VntResearchThermal::readThermalData(const std::string& path)
{
    report(LOG_DEBUG, "VntResearchThermal::readThermalData: file to read = " + path);
    std::ifstream in;
    if (!Btk::openRegularFile(in, path)) {
        report(LOG_ERROR, "VntResearchThermal::readThermalData: Failed to open the file " + path + " for reading");
        return false;
    }
    long long n = -1;
    if (!(in >> n) || n < 0) {
        report(LOG_ERROR, "VntResearchThermal::readThermalData: " + path + " does not start with a sample count");
        return false;
    }
    report(LOG_DEBUG, "VntResearchThermal::readThermalData: table size = " + std::to_string(n));
    // The cast keeps the comparison signed, like n. A count of 999 is refused; 1000 is the
    // smallest accepted and gives a loop of one second.
    if (n < (long long)samplesPerSecond) {
        report(LOG_ERROR, "VntResearchThermal::readThermalData: " + path + " holds " + std::to_string(n) +
                              " samples, fewer than the " + std::to_string(samplesPerSecond) + " of one second");
        return false;
    }
    // Grow as the samples arrive, so a count larger than the file allocates nothing by itself.
    VntInterpTable table;
    // Time of the sample in seconds, the unit verticalSpeed looks the series up in.
    double x = 0.0;
    for (long long i = 0; i < n; ++i) {
        double value = 0.0;
        if (!(in >> value)) {
            report(LOG_ERROR, "VntResearchThermal::readThermalData: " + path + " announces " + std::to_string(n) +
                                  " samples but holds " + std::to_string(i));
            return false;
        }
        table.addPoint(x, value);
        x += 0.001;
    }
    thermalData = std::move(table);
    return true;
}

bool VntResearchThermal::readThermalProfile(const std::string& path)
{
    std::fprintf(stderr, "VntResearchThermal::readThermalProfile: file to read = %s\n", path.c_str());
    std::ifstream in;
    if (!Btk::openRegularFile(in, path)) {
        std::fprintf(stderr, "VntResearchThermal::readThermalProfile: Failed to open the file %s for reading\n",
                     path.c_str());
        return false;
    }
    VntInterpTable profile;
    if (!profile.read(in, path)) {
        report(LOG_ERROR, "VntResearchThermal::readThermalProfile: " + path + " is not a readable profile table");
        return false;
    }
    // The same curve young and old: the profile does not change with age.
    liftProfile.keys = {0.0, 1.0};
    // One table per key, in the same order; blending two equal curves gives that curve at any age
    // fraction from 0 to 1.
    liftProfile.tables = {profile, profile};
    return true;
}

bool VntResearchThermal::readNoiseProfile(const std::string& path)
{
    report(LOG_DEBUG, "VntResearchThermal::readNoiseProfile: file to read = " + path);
    std::ifstream in;
    if (!Btk::openRegularFile(in, path)) {
        report(LOG_ERROR, "VntResearchThermal::readNoiseProfile: Failed to open the file " + path + " for reading");
        return false;
    }
    VntInterpTable profile;
    if (!profile.read(in, path)) {
        report(LOG_ERROR, "VntResearchThermal::readNoiseProfile: " + path + " is not a readable profile table");
        return false;
    }
    noiseProfile = std::move(profile);
    // The size is taken from the member, since the local table has just been moved from.
    logDebug() << "VntResearchThermal::readNoiseProfile: table size = " << noiseProfile.size();
    return true;
}

// Leaves thermalData alone, so the flat noise amplitude has an effect only once a series is read.
// The lift profile is replaced whole, while the two noise points are added to the existing table,
// which is expected to be empty.
void VntResearchThermal::setDefaultProfiles()
{
    liftProfile = Vnt::thermalProfile();
    noiseProfile.addPoint(0.0, 1.0);
    noiseProfile.addPoint(1.0, 1.0);
}
