#include "base/VntRadioChannel.h"

#include "base/BtkText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace VntRadioChannel {

uint16_t fromMHz(double frequencyMHz)
{
    if (std::isnan(frequencyMHz))
        return 0;
    // 123.45 is 123449.99999999999 kHz in binary: a millihertz of slack lets a typed step
    // count as that step without lifting anything below it into the next one.
    const double kHz = std::floor(frequencyMHz * 1000 + 1e-6);
    const double steps = std::floor((kHz - BASE_KHZ) / STEP_KHZ);
    return static_cast<uint16_t>(std::clamp(steps, 0.0, static_cast<double>(COUNT - 1)));
}

uint16_t fromText(const char* text)
{
    return fromMHz(stringToDouble(text));
}

int toKHz(uint16_t channel)
{
    return BASE_KHZ + STEP_KHZ * std::min<int>(channel, COUNT - 1);
}

double toMHz(uint16_t channel)
{
    return toKHz(channel) / 1000.0;
}

std::string toText(uint16_t channel)
{
    const int kHz = toKHz(channel);
    char text[16];
    if (kHz % 10 != 0)
        snprintf(text, sizeof text, "%d.%03d", kHz / 1000, kHz % 1000);
    else
        snprintf(text, sizeof text, "%d.%02d", kHz / 1000, kHz % 1000 / 10);
    return text;
}

} // namespace VntRadioChannel
