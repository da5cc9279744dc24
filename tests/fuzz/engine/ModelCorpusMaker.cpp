// Writes the smoke corpus of the model-reader fuzz harness into a folder: the sample
// model in the current and in older versions, and files that lie in a count or an id.
#include "engine/GngNativeIO.h"
#include "support/SampleModel.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::vector<uint8_t> modelBytes(uint8_t major, uint8_t minor)
{
    GngTextureManager textures;
    BtkRefPtr<GngGroup> model = SampleModel::make(textures);
    GngNativeIO writer;
    writer.setVersion(major, minor);
    writer.writeHeader();
    writer.writeObject(model.get());
    return writer.bytes();
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_model_corpus <folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::filesystem::create_directories(dir);
    std::vector<uint8_t> current = modelBytes(2, 6);
    std::vector<uint8_t> lying = current;
    // header, root reference, name "model", flags, no state, display-list byte: the
    // root's child count, whose high byte now lies.
    lying[42 + 8 + 6 + 2 + 8 + 1 + 3] = 0xff;
    std::vector<uint8_t> badMagic = current;
    badMagic[3] = '3';
    struct Entry { const char* name; std::vector<uint8_t> bytes; };
    const Entry entries[] = {
        {"model_2_6.gng", current},     {"model_2_0.gng", modelBytes(2, 0)}, {"model_2_1.gng", modelBytes(2, 1)},
        {"model_2_4.gng", modelBytes(2, 4)}, {"model_1_9.gng", modelBytes(1, 9)}, {"lying_count.gng", lying},
        {"bad_magic.gng", badMagic},
    };
    for (const Entry& e : entries)
        if (!writeFile(dir + "/" + e.name, e.bytes)) {
            std::fprintf(stderr, "make_model_corpus: cannot write %s\n", e.name);
            return 1;
        }
    return writeFile(dir + "/corpus.stamp", {}) ? 0 : 1;
}
