// The flight screen's time-of-day lighting and the pause: the sun from the place and the
// time, the light and colours that follow it, and what pausing shows.
#include "sim/VntFlightModule.h"

#include "base/BtkLogger.h"
#include "engine/GngLensFlare.h"
#include "engine/GngLightSource.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngState.h"
#include "sim/VntFlightHud.h"
#include "sim/VntRenderRules.h"
#include "sim/VntSimGlobals.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/VntSun.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntCloudGroup.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double radToDeg = 180.0 / M_PI;
constexpr float flareDistance = 4900.0f; // m along the sun direction
} // namespace

// Works downstream from the clock: time and place give the sun vector, and the vector gives the
// direction, colour and elevation from which the lights, clouds, flare and terrain are set.
// sunVector is therefore read only after setSunPosition.
void VntFlightModule::updateLighting()
{
    int hours = 11, minutes = 0, seconds = 0;
    // When connected, the local clock counts only if flag 0x20 is set; otherwise the light is that
    // of 11:00:00.
    if (!connected || (serverFlags & 0x20)) {
        const uint32_t totalSeconds = timeOfDayMs / 1000u;
        // 50000000 ms is 50000 s, which gives 13:53:20. The remainder by 24 wraps a clock that
        // runs past midnight.
        hours = int(totalSeconds / 3600u % 24u);
        minutes = int(totalSeconds / 60u % 60u);
        seconds = int(totalSeconds % 60u);
    }
    logPrintf(LOG_INFO, "Simulator time: %02d:%02d:%02d", hours, minutes, seconds);

    double latitude = 0, longitude = 0;
    // The sun is worked out for the middle of the terrain, so it doesn't shift as the aircraft
    // flies. Without terrain it is latitude 0, longitude 0.
    if (terrainGroup && !terrainGroup->areas.empty()) {
        latitude = (terrainGroup->south + terrainGroup->north) * 0.5;
        longitude = (terrainGroup->west + terrainGroup->east) * 0.5;
    }
    // Counts every month as 30 days: 21 March is 90 + 21 - 30 = 81, and 1 January is 1.
    const int dayNumber = 30 * month + day - 30;
    const double hour = hours + minutes / 60.0;
    sky.setSunPosition(latitude, longitude, dayNumber, hour);
    const double* s = sky.sunVector;
    if (atmosphere) {
        atmosphere->sunDirection = BtkVec3d(s[0], s[1], s[2]);
        atmosphere->setTimeOfDay(hour, dayNumber);
    }
    float direction[3] = {float(s[0]), float(s[1]), float(s[2])};
    const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    // A zero vector is left alone, since dividing by its length would spread NaN into the
    // lighting.
    if (length > 0)
        for (float& d : direction)
            d /= length;
    if (cloudGroup)
        cloudGroup->sunDirection = BtkVec3f(direction[0], direction[1], direction[2]);
    for (int i = 0; i < 3; ++i)
        flightContext.sunDirection[i] = direction[i];

    GngVec4f colour;
    sky.getSunColor(colour);
    // Brightens red, green and blue by 0.5 and leaves alpha unraised: 0.3 becomes 0.8, 0.7 stops
    // at 1.
    for (int i = 0; i < 4; ++i)
        colour[i] = std::clamp(colour[i] + (i < 3 ? 0.5f : 0.0f), 0.0f, 1.0f);
    if (sun)
        sun->update(direction, colour);

    // The sign is turned: a z of -0.5 is an elevation of 30 degrees. The clamp keeps rounding just
    // past 1 from making asin return NaN.
    const double elevation = -std::asin(std::clamp(s[2], -1.0, 1.0)) * radToDeg;
    const float a = float(VntRenderRules::lightScale(elevation));
    if (light) {
        // The fourth component 0 makes it a directional light in OpenGL, without a position.
        light->position = GngVec4f(direction[0], direction[1], direction[2], 0.0f);
        if (light->light) {
            light->light->position = light->position;
            light->light->ambient = GngVec4f(0.2f * a, 0.2f * a, 0.2f * a, a);
            light->light->diffuse = GngVec4f(a, a, a, a);
            light->light->changed = true;
        }
    }
    const float f = float(VntRenderRules::glareFactor(elevation));
    logDebug() << "sun elev = " << elevation << ", f_scale = " << f;
    if (lensFlare) {
        for (int i = 0; i < 3; ++i)
            lensFlare->lightPosition[i] = direction[i] * flareDistance;
        lensFlare->colour = GngVec4f(colour[0] * f, colour[1] * f, colour[2] * f, colour[3] * f);
    }
    sunGlare = f;
    if (terrainState)
        terrainState->setAttribute(new GngColorAttribute(GngVec4f(a, a, a, a)));
}

void VntFlightModule::setPaused(bool value)
{
    // Must be read before paused is overwritten. It keeps setPaused(false) on a running simulation
    // from touching the clock.
    const bool resuming = paused && !value;
    paused = value;
    if (value) {
        // A time acceleration doesn't outlast the pause; flying goes on at normal speed.
        timeScale = 1.0;
        if (messagesEnabled && pausedMessage)
            hud->queueMessage(pausedMessage.get());
        return;
    }
    if (messagesEnabled && pausedMessage)
        hud->removeMessage(pausedMessage.get());
    if (resuming)
        simClock.resume(); // the pause is no frame time
}
