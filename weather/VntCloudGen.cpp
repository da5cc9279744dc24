/*
 * Reads a cloud model into memory, writes it back and fills clouds from it. loadCloud() empties
 * the model, takes in the whole file, checks its first four bytes and hands the rest to parse(),
 * which fills the members as it goes; when parse() fails, loadCloud() drops the boxes and colours
 * again. makeCloud() and saveCloud() only read the members, so one loaded model can serve many
 * clouds.
 */
#include "weather/VntCloudGen.h"

#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "weather/VntCloudBytes.h"
#include "weather/VntCloudData.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// cumulusModelFor() returns an index into this table and VntCloudGroup loads its models in the
// same order. The rows must stay in ascending size class, since the search stops at the first that
// fits.
const VntCloudGen::ModelFile VntCloudGen::cumulusModels[VntCloudGen::cumulusModelCount] = {
    {"/clouds/cu300.clo", 150.0f},  {"/clouds/cu500.clo", 250.0f},  {"/clouds/cu700.clo", 350.0f},
    {"/clouds/cu1000.clo", 500.0f}, {"/clouds/cu2000.clo", 800.0f},
};

namespace {

const char magic[4] = {'V', 'T', 'C', 'L'};

// The whole file, refusing one too large to be a model; false when it cannot be read.
bool readSmallFile(const std::string& path, std::string& bytes, bool& tooLarge)
{
    tooLarge = false;
    FILE* file = Btk::fopenRegularFile(path);
    if (!file)
        return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, n);
        // An oversized file still counts as read: the caller tells it from one that cannot be
        // opened by tooLarge. Reading stops at most one buffer beyond the limit.
        if (bytes.size() > VntCloudGen::maxFileBytes) {
            tooLarge = true;
            break;
        }
    }
    std::fclose(file);
    return true;
}

} // namespace

VntCloudGen::VntCloudGen(float sizeClassM) : sizeClass(sizeClassM) {}

VntCloudGen::VntCloudGen(const std::string& path, float sizeClassM) : sizeClass(sizeClassM)
{
    loadCloud(path);
}

VntCloudGen::~VntCloudGen() = default;

// The comparison is strict: a radius of 250 m passes over the classes 150 and 250 and gives index
// 2 (350 m), while 900 m exceeds every class and gives the last index, 4.
size_t VntCloudGen::cumulusModelFor(double radius)
{
    for (size_t i = 0; i < cumulusModelCount; ++i)
        if (double(cumulusModels[i].sizeClass) > radius)
            return i;
    return cumulusModelCount - 1;
}

void VntCloudGen::clear()
{
    boxes.clear();
    colorTable.resize(0);
}

bool VntCloudGen::loadCloud(const std::string& path)
{
    logDebug() << "loadCloud(" << path << ")";
    clear();
    std::string bytes;
    bool tooLarge = false;
    if (!readSmallFile(path, bytes, tooLarge)) {
        logError() << "error: failed to open input file " << path;
        return false;
    }
    if (bytes.size() < 4 || std::memcmp(bytes.data(), magic, 4) != 0) {
        logError() << "error: not a cloud file: " << path;
        return false;
    }
    std::string error = tooLarge ? "larger than " + std::to_string(maxFileBytes) + " bytes" : "";
    // parse() may fail halfway with some boxes already stored, hence the second clear().
    if (tooLarge || !parse(bytes, error)) {
        logError() << "error: broken cloud file: " << path << " (" << error << ")";
        clear();
        return false;
    }
    logDebug() << " - ok";
    return true;
}

bool VntCloudGen::parse(const std::string& bytes, std::string& error)
{
    // The subtraction cannot wrap, since loadCloud() has refused anything shorter than 4 bytes.
    VntCloudBytesIn in(reinterpret_cast<const uint8_t*>(bytes.data()) + 4, bytes.size() - 4);
    if (!in.readF32(smallestSize) || !in.readF32(sizeRange) || !in.readF32(thirdValue)) {
        error = "header cut short";
        return false;
    }
    if (!std::isfinite(smallestSize) || !std::isfinite(sizeRange)) {
        error = "particle size is not a number";
        return false;
    }
    if (!colorTable.read(in, error))
        return false;
    int32_t boxCount = 0;
    if (!in.readI32(boxCount)) {
        error = "no box count";
        return false;
    }
    logDebug() << " - " << boxCount << " boxes";
    // Dividing the remaining bytes by the record size avoids a product that could overflow, and it
    // keeps the reserve() below within what the file can hold.
    if (boxCount < 0 || boxCount > maxBoxes || size_t(boxCount) > in.remaining() / VntCloudBox::recordBytes) {
        error = "box count " + std::to_string(boxCount) + " does not fit the file";
        return false;
    }
    boxes.reserve(size_t(boxCount));
    int64_t particles = 0;
    for (int32_t i = 0; i < boxCount; ++i) {
        BtkRefPtr<VntCloudBox> box = new VntCloudBox();
        if (!box->read(in, error)) {
            error += " in box " + std::to_string(i);
            return false;
        }
        particles += box->particleCount;
        boxes.push_back(box);
    }
    if (particles > maxParticles) {
        error = std::to_string(particles) + " particles, more than " + std::to_string(maxParticles);
        return false;
    }
    return true;
}

bool VntCloudGen::saveCloud(const std::string& path) const
{
    // The fields go out in the order in which parse() takes them, so the two must change together.
    std::string out(magic, 4);
    VntCloudBytesOut::putF32(out, smallestSize);
    VntCloudBytesOut::putF32(out, sizeRange);
    VntCloudBytesOut::putF32(out, thirdValue);
    colorTable.write(out);
    VntCloudBytesOut::putI32(out, int32_t(boxes.size()));
    for (const BtkRefPtr<VntCloudBox>& box : boxes)
        box->write(out);
    return Btk::writeFileAtomic(path, out);
}

void VntCloudGen::makeCloud(VntCloudData& cloud, double detail) const
{
    cloud.colorTable = colorTable;
    for (const BtkRefPtr<VntCloudBox>& box : boxes)
        box->fillParticles(smallestSize, sizeRange, cloud, detail);
}
