// Radio channels of the multiplayer voice and chat: channel c is the 25 kHz step
// 118.000 + 0.025 * c MHz, c = 0 to 759 (118.000 to 136.975 MHz). The conversions work in
// whole kHz, so every text the pilot sees reads back to its own channel.
#pragma once

#include <cstdint>
#include <string>

namespace VntRadioChannel {

constexpr uint16_t COUNT = 760;
constexpr int BASE_KHZ = 118000;
constexpr int STEP_KHZ = 25;

// The step at or below the frequency, clamped to the band; NaN gives channel 0.
uint16_t fromMHz(double frequencyMHz);
// The number at the start of the text in the C locale (0 when there is none), as fromMHz.
uint16_t fromText(const char* text);

int toKHz(uint16_t channel);
double toMHz(uint16_t channel);
// "118.00", "118.025", "136.975": three decimals only for the .x25 and .x75 steps.
std::string toText(uint16_t channel);

} // namespace VntRadioChannel
