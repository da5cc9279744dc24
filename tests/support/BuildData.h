#pragma once

#include "base/BtkApplicationPaths.h"

#include <string>

// The data folder of the build for the life of a test.
class BuildData
{
public:
    BuildData() : saved_(Btk::dataDir) { Btk::dataDir = std::string(VT_BINARY_DIR) + "/data"; }
    ~BuildData() { Btk::dataDir = saved_; }
    BuildData(const BuildData&) = delete;
    BuildData& operator=(const BuildData&) = delete;

private:
    std::string saved_;
};
