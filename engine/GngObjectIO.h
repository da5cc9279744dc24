// GNG2 record context: the byte stream plus the object tables that turn object
// references into shared objects, the file version that gates record fields, and what
// node and state records need to build their objects (scene, texture manager and
// directory). The file frame (open, header) builds on it.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngByteStream.h"
#include "engine/GngObject.h"

#include <cstdint>
#include <map>
#include <string>

class GngScene;
class GngTextureManager;

struct GngFileHeader
{
    char magic[4] = {'G', 'N', 'G', '2'};
    uint8_t versionMajor = 2;
    uint8_t versionMinor = 6;
    uint32_t productId = 0;
    std::string productName = "Unknown";
    std::string vendorName = "Unknown";
    uint32_t checksum[4] = {0, 0, 0, 0};
};

// One object reference as stored: (0, 0) none, (backReference, id) an object read
// earlier, (type identifier, id) a new object whose record follows.
struct GngObjectRef
{
    static constexpr uint32_t backReference = 0x10000000;
    uint32_t type = 0;
    uint32_t id = 0;

    bool isNull() const { return type == 0; }
    bool isBack() const { return type == backReference; }
};

class GngObjectIO : public GngByteStream
{
public:
    GngObjectIO() = default;
    explicit GngObjectIO(std::vector<uint8_t> bytes) : GngByteStream(std::move(bytes)) {}
    GngObjectIO(const GngObjectIO&) = delete;
    GngObjectIO& operator=(const GngObjectIO&) = delete;

    GngFileHeader header;

    // A field added in minor version N exists when major >= 2 and minor >= N (both).
    bool hasMinor(int minor) const { return header.versionMajor >= 2 && header.versionMinor >= minor; }
    void setVersion(uint8_t major, uint8_t minor)
    {
        header.versionMajor = major;
        header.versionMinor = minor;
    }

    // Empties both tables and starts ids at 1 again.
    void resetTables();

    bool readRef(GngObjectRef& ref) { return readU32(ref.type) && readU32(ref.id); }
    // Writes a reference to the object and, the first time, its record. Returns its id,
    // 0 for no object, -1 when the record failed.
    int32_t writeObject(GngObject* object);
    // The id under which an object was written, -1 when none.
    int32_t writtenId(const GngObject* object) const;

    GngObject* lookup(uint32_t id) const;
    void registerObject(GngObject* object, uint32_t id);

    // What node and state records build with.
    GngScene* scene = nullptr;
    GngTextureManager* textureManager = nullptr;
    std::string textureDirectory;

    // Nested groups deeper than this are refused, so a hostile file cannot exhaust the
    // stack.
    static constexpr int maxDepth = 200;
    int depth = 0;

private:
    std::map<uint32_t, BtkRefPtr<GngObject>> readTable_;
    std::map<const GngObject*, int32_t> writeTable_;
    int32_t nextId_ = 1;
};
