// Writes the seeds of the terrain-area harness from the terrain tests' own file writer:
// a small area with TIN tiles of several levels, one without normals and one grid alone.
#include "terrain/TerrainFixture.h"

#include "fuzz/FuzzCorpusMaker.h"

namespace {

bool writeSeed(const std::string& path, const fixture::GridShape& g, const fixture::TinShape& t, bool tiles,
               const std::string& textures)
{
    TempDir dir;
    fixture::writeArea(dir, g, t);
    const std::string files[] = {TempDir::read(dir.file("area.grd")), tiles ? TempDir::read(dir.file("area.idx")) : "",
                                 tiles ? TempDir::read(dir.file("area.tin")) : ""};
    std::string seed;
    for (const std::string& file : files) {
        if (file.size() > 0xffff)
            return false;
        seed += char(file.size() & 0xff);
        seed += char(file.size() >> 8);
    }
    for (const std::string& file : files)
        seed += file;
    seed += textures;
    std::ofstream(path, std::ios::binary) << seed;
    return true;
}

bool writeSeeds(const std::string& folder)
{
    const std::string textures = "path = tiles/tex_%d_%03d_%03d.dds\nformat = DXT1\nsize = 256\n";
    fixture::GridShape grid;
    fixture::TinShape tin;
    bool ok = writeSeed(folder + "/area.bin", grid, tin, true, textures);
    fixture::TinShape flat;
    flat.normals = false;
    flat.levelCount = 1;
    flat.errors = {5.0f};
    fixture::GridShape older;
    older.major = 0;
    older.minor = 5;
    ok = writeSeed(folder + "/no-normals.bin", older, flat, true, "") && ok;
    return writeSeed(folder + "/grid-only.bin", grid, tin, false, textures) && ok;
}

} // namespace

int main(int argc, char** argv)
{
    return runCorpusMaker(argc, argv, writeSeeds);
}
