// Writes the seeds of the head-pose harness as a head-pose sender packs them: six
// little-endian doubles (x, y, z in cm; yaw, pitch, roll in degrees).
#include "fuzz/FuzzCorpusMaker.h"

#include <cstdint>
#include <cstring>

namespace {

void writePose(const std::string& path, const double (&values)[6])
{
    std::string bytes;
    for (double value : values) {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i)
            bytes += char(bits >> (8 * i) & 0xff);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

int main(int argc, char** argv)
{
    return runCorpusMaker(argc, argv, [](const std::string& folder) {
        writePose(folder + "/centre.bin", {0, 0, 0, 0, 0, 0});
        writePose(folder + "/turned.bin", {2.5, -1.0, 4.0, 35.0, -12.5, 5.0});
        writePose(folder + "/beyond.bin", {500, -500, 80, 720, -270, 1e300});
        return true;
    });
}
