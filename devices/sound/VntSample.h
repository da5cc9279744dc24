// One loaded sample: an OpenAL buffer filled by freealut from a sound file (WAV and the
// other formats freealut reads). Sounds share samples by reference; the buffer goes with
// the last reference.
#pragma once

#include "base/BtkObject.h"

#include <cstdint>
#include <string>

class VntSample : public BtkObject
{
public:
    VntSample() = default;
    // Loads the file; the result is not reported (use load for that).
    explicit VntSample(const std::string& path);
    ~VntSample() override;
    VntSample(const VntSample&) = delete;
    VntSample& operator=(const VntSample&) = delete;

    // False when freealut reports an error (missing, truncated or unknown file, or no
    // current context).
    bool load(const std::string& path);

    uint32_t buffer = 0; // OpenAL buffer name, 0 = none
};
