// GNG2 file frame and record context: the byte stream plus the object tables that turn
// object references into shared objects, the file (opened, read whole into memory or
// collected and written at close), the header whose version gates record fields, and
// what node and state records need to build their objects (scene, texture manager and
// directory).
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngByteStream.h"
#include "engine/GngObject.h"

#include <cstdint>
#include <cstdio>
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
    enum OpenMode { ModeRead = 0, ModeWrite = 1, ModeAppend = 2 };
    // Files larger than this (bytes) are refused: no model comes near it.
    static constexpr long maxFileSize = 256L << 20;

    GngObjectIO() = default;
    explicit GngObjectIO(std::vector<uint8_t> bytes) : GngByteStream(std::move(bytes)) {}
    ~GngObjectIO();
    GngObjectIO(const GngObjectIO&) = delete;
    GngObjectIO& operator=(const GngObjectIO&) = delete;

    // Closes a file still open, then opens path: for reading its bytes become the stream;
    // for writing (or appending) the stream collects what is written until close. Empties
    // both tables. False with a line on standard error when the file cannot be opened.
    bool open(const std::string& path, int mode);
    // True when no file is open; otherwise writes what was collected, closes the file and
    // answers whether both worked.
    bool close();
    bool isOpen() const { return file_ != nullptr; }
    // The file of the last successful open.
    const std::string& path() const { return path_; }

    // The header at the start of the stream; false (with a line for a bad magic or a
    // missing version byte) when it is short or not GNG2.
    bool readHeader();
    // The header record at the end of the stream: the long form, or for a version the
    // reader takes as short (major below 2 or minor 0) the short form.
    void writeHeader();

    GngFileHeader header;

    // A field added in minor version N exists when major >= 2 and minor >= N (both).
    bool hasMinor(int minor) const { return header.versionMajor >= 2 && header.versionMinor >= minor; }
    // Versions below 2, and every minor version 0, have the short header.
    bool hasShortHeader() const { return header.versionMajor < 2 || header.versionMinor == 0; }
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
    // A record written since the last open failed, at any depth (groups write on past a
    // failed child so that the layout stays whole).
    bool recordFailed() const { return recordFailed_; }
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

    // Back-references let a group name one subtree many times; a walk visits it each
    // time. A tree whose walk would visit more nodes than this is refused, so a small file
    // cannot make every frame's walk exponential.
    static constexpr uint64_t maxWalkNodes = 1u << 20;
    // Nodes a walk of the object visits (1 for anything not yet recorded).
    uint64_t walkNodes(const GngObject* object) const;
    void setWalkNodes(const GngObject* object, uint64_t count) { walkNodes_[object] = count; }

private:
    std::FILE* file_ = nullptr;
    int mode_ = ModeRead;
    std::string path_;
    std::map<uint32_t, BtkRefPtr<GngObject>> readTable_;
    std::map<const GngObject*, int32_t> writeTable_;
    std::map<const GngObject*, uint64_t> walkNodes_;
    int32_t nextId_ = 1;
    bool recordFailed_ = false;
};
