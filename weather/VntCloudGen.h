// One cumulus cloud model, read from a ".clo" file: particle sizes, a colour table by
// height and a list of boxes to fill with particles; and the factory of clouds made from
// it. Clouds of one model differ, since each fills its boxes with its own random draws.
//
// The file, little-endian, fields without gaps:
//   char[4] "VTCL"
//   f32     smallest particle size (m, half the quad's edge)
//   f32     particle size range (m): sizes are smallest + u x range
//   f32     a third value, stored and not used
//   i32     n colour entries, then n x (f32 height above the base (m), u8 r, g, b, a),
//           ascending by height
//   i32     m boxes, then m records of VntCloudBox
// Counts are checked against the bytes that follow them; a file that fails a check is
// refused with a line naming it, and the model stays empty.
#pragma once

#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"
#include "weather/VntCloudBox.h"
#include "weather/VntCloudColorTable.h"

#include <cstddef>
#include <string>
#include <vector>

class VntCloudData;

class VntCloudGen : public BtkObject
{
public:
    // An empty model of the size class (m).
    explicit VntCloudGen(float sizeClassM = 0.0f);
    // Loads the file; a failed load leaves the model empty (and says so in the log).
    VntCloudGen(const std::string& path, float sizeClassM);
    ~VntCloudGen() override;

    bool loadCloud(const std::string& path);
    // Writes the model in the same form (temporary name, then renamed).
    bool saveCloud(const std::string& path) const;
    // Gives the cloud a copy of the colour table and the particles of every box in file
    // order, each box's count scaled by the detail factor (the "cloud_detail" option).
    void makeCloud(VntCloudData& cloud, double detail) const;

    // The five cumulus models below the data folder, in order of increasing size class.
    struct ModelFile
    {
        const char* path; // below the data folder
        float sizeClass;  // m
    };
    static constexpr size_t cumulusModelCount = 5;
    static const ModelFile cumulusModels[cumulusModelCount];
    // The model for a thermal radius (m): the first whose size class is greater than the
    // radius, else the largest.
    static size_t cumulusModelFor(double radius);

    std::vector<BtkRefPtr<VntCloudBox>> boxes;
    float smallestSize = 0; // m
    float sizeRange = 0;    // m
    float thirdValue = 0;
    VntCloudColorTable colorTable;
    float sizeClass; // m

    // Limits beyond which a file is not a cloud model but a broken one: the file's size,
    // its boxes and its particles before the detail factor.
    static constexpr size_t maxFileBytes = 1u << 20;
    static constexpr int32_t maxBoxes = 4096;
    static constexpr int64_t maxParticles = 65536;

private:
    void clear();
    bool parse(const std::string& bytes, std::string& error);
};
