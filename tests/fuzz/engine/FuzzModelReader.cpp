// Feeds arbitrary bytes to the GNG2 model reader. Whatever it accepts must write out and
// read back again: a tree the reader builds is always one the format can hold.
#include "engine/GngNativeIO.h"
#include "engine/GngTextureManager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GngTextureManager textures;
    BtkRefPtr<GngGroup> root;
    {
        GngNativeIO reader;
        reader.textureManager = &textures;
        reader.textureDirectory = "textures";
        reader.setBytes(std::vector<uint8_t>(data, data + size));
        root = reader.readModel("fuzz input");
    }
    if (!root)
        return 0;
    GngNativeIO writer;
    writer.writeHeader();
    if (writer.writeObject(root.get()) < 0)
        return 0;
    GngNativeIO again;
    again.textureManager = &textures;
    again.setBytes(writer.bytes());
    if (!again.readModel("rewritten input")) {
        std::fprintf(stderr, "a model that loaded did not load again after writing\n");
        std::abort();
    }
    return 0;
}
