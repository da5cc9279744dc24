// The demo aircraft's samples: every file the demo glider's and towplane's sound files
// name, written into "aircraft/<id>/sound/" below a data folder. A seed fixes every byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VntDemoSounds {

// Frequencies (Hz) of the variometer tones at pitch 1; each divides the sample rate.
constexpr double liftToneHz = 882.0;
constexpr double sinkToneHz = 441.0;
// Propeller speeds (rpm) the engine loops are made at, as the towplane's sound file says.
constexpr double idleRpm = 900.0;
constexpr double fullRpm = 2520.0;

struct File
{
    std::string path; // below the data folder
    bool looping;
};

// Every file generate() writes.
std::vector<File> files();

// False with a line on standard error when a file cannot be written.
bool generate(const std::string& dataFolder, uint32_t seed);

} // namespace VntDemoSounds
