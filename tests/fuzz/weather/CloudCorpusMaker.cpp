// Writes the smoke corpus of the cloud model fuzz harness into a folder: two small models
// that load and copies whose counts or values lie.
#include "weather/VntCloudBytes.h"
#include "weather/VntCloudGen.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Makes the same model on each run, with colour keys 0, 80, 160 and 240. Each further box starts
// 20 higher in x, ends 20 lower in z and holds one particle more: three boxes give counts 3, 4 and
// 5. Lower stays below upper in x only while i is under 8.
BtkRefPtr<VntCloudGen> smallModel(int boxes)
{
    BtkRefPtr<VntCloudGen> model = new VntCloudGen(150.0f);
    model->smallestSize = 30.0f;
    model->sizeRange = 20.0f;
    model->colorTable.resize(4);
    for (size_t i = 0; i < 4; ++i) {
        model->colorTable.keys[i] = float(i) * 80.0f;
        model->colorTable.colours[i] = {0.6f + 0.1f * float(i), 0.7f, 0.8f, 1.0f};
    }
    for (int i = 0; i < boxes; ++i) {
        BtkRefPtr<VntCloudBox> box = new VntCloudBox();
        box->lower = BtkVec3f(-100.0f + 20.0f * float(i), -80.0f, -200.0f);
        box->upper = BtkVec3f(60.0f, 90.0f, -20.0f * float(i));
        box->particleCount = 3 + i;
        model->boxes.push_back(box);
    }
    return model;
}

std::string readAll(const std::string& path)
{
    std::string bytes;
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return bytes;
    char buffer[4096];
    size_t n;
    // The count is passed to append, so zero bytes in the binary model are kept; a read of 0 ends
    // the loop.
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.append(buffer, n);
    std::fclose(in);
    return bytes;
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write, and
    // because buffered bytes may fail to reach the disk only then.
    return std::fclose(out) == 0 && ok;
}

// The bytes with the 32-bit value at offset replaced.
std::string patched(std::string bytes, size_t offset, int32_t value)
{
    // The copy is taken by value, so each damaged file starts from the same good bytes. Four bytes
    // replace four, which keeps all later offsets; a field that would not fit wholly leaves the
    // copy unchanged.
    std::string field;
    VntCloudBytesOut::putI32(field, value);
    if (offset + 4 <= bytes.size())
        bytes.replace(offset, 4, field);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    std::filesystem::create_directories(folder);
    if (!smallModel(1)->saveCloud(folder + "/one_box.clo") || !smallModel(3)->saveCloud(folder + "/three_boxes.clo"))
        return 1;
    const std::string three = readAll(folder + "/three_boxes.clo");
    // The offsets follow from the four colours of smallModel: the count at 16, then 4 entries of 8
    // bytes from 20, so the box count is at 52. Skipping that count and 48 bytes of the first box
    // gives 104. Another table size would move the last two.
    const size_t colourCount = 16, boxCount = 20 + 4 * 8, firstParticles = boxCount + 4 + 48;
    // The first failed write ends the chain. The copy without colours also loses the 32 bytes of
    // its entries, so the box count follows the zero directly at 20. The last value is the bit
    // pattern of a float NaN, put at 56, right behind the box count.
    bool ok = writeFile(folder + "/colours_negative.clo", patched(three, colourCount, -2)) &&
              writeFile(folder + "/colours_huge.clo", patched(three, colourCount, 0x10000000)) &&
              writeFile(folder + "/boxes_huge.clo", patched(three, boxCount, 0x7fffffff)) &&
              writeFile(folder + "/particles_huge.clo", patched(three, firstParticles, 1 << 30)) &&
              writeFile(folder + "/no_colours.clo", patched(three, colourCount, 0).erase(20, 32)) &&
              writeFile(folder + "/corner_nan.clo", patched(three, boxCount + 4, 0x7fc00000));
    // The empty stamp comes last, and only after every other write succeeded.
    return ok && writeFile(folder + "/corpus.stamp", "") ? 0 : 1;
}
