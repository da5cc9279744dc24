// Writes the demo aircraft's samples below a data folder: vt_sound_gen <data folder> [seed]
#include "tools/vt_sound_gen/VntDemoSounds.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: vt_sound_gen <data folder> [seed]\n");
        return 2;
    }
    const uint32_t seed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1;
    return VntDemoSounds::generate(argv[1], seed) ? 0 : 1;
}
