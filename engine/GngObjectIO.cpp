/*
 * Holds a GNG2 file as one byte stream and translates between shared objects and the ids that
 * stand for them. Reading loads the file whole at open, and record readers enter finished objects
 * with registerObject so that lookup can resolve later back-references. Writing gives an object
 * its id and record at the first mention and a back-reference afterwards, collecting everything
 * until close. The header comes before the records in both directions.
 */
#include "engine/GngObjectIO.h"

#include "base/BtkFileUtils.h"

#include <cstring>

GngObjectIO::~GngObjectIO()
{
    // Only the handle is released here; collected bytes are written by close alone, so a writer
    // must call it first.
    if (file_)
        std::fclose(file_);
}

namespace {
// The whole file, or false when it cannot be read or is larger than the limit.
bool readWhole(std::FILE* file, std::vector<uint8_t>& out)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    long size = std::ftell(file);
    // ftell answers -1 on failure, so the sign is tested before the size is cast and used for the
    // buffer.
    if (size < 0 || size > GngObjectIO::maxFileSize || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    out.resize(size_t(size));
    return out.empty() || std::fread(out.data(), 1, out.size(), file) == out.size();
}
} // namespace

bool GngObjectIO::open(const std::string& path, int mode)
{
    // Must come before setBytes below, because the stream still holds what was collected for the
    // previous file.
    close();
    const char* how = mode == ModeRead ? "rb" : mode == ModeWrite ? "wb" : "ab+";
    std::FILE* file = mode == ModeRead ? Btk::fopenRegularFile(path) : std::fopen(path.c_str(), how);
    std::vector<uint8_t> bytes;
    if (file && mode == ModeRead && !readWhole(file, bytes)) {
        std::fclose(file);
        file = nullptr;
    }
    if (!file) {
        std::fprintf(stderr, "GngObjectIO: Couldn't open file: %s\n", path.c_str());
        return false;
    }
    file_ = file;
    mode_ = mode;
    path_ = path;
    // Failures have returned by now, so after a failed open the stream, tables and path keep their
    // earlier contents.
    setBytes(std::move(bytes));
    resetTables();
    depth = 0;
    recordFailed_ = false;
    return true;
}

bool GngObjectIO::close()
{
    if (!file_)
        return true;
    bool ok = true;
    if (mode_ != ModeRead && !bytes().empty())
        ok = std::fwrite(bytes().data(), 1, bytes().size(), file_) == bytes().size();
    // fclose stands left of the && so that the handle is released even after a short write.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok;
}

bool GngObjectIO::readHeader()
{
    uint8_t magic[4];
    if (!readBytes(magic, 4))
        return false;
    if (std::memcmp(magic, "GNG2", 4) != 0) {
        // Each byte as the C library prints a sign-extended char.
        std::fprintf(stderr, "GngObjectIO: Bad magic! (0x%x%x%x%x)\n", unsigned(int(int8_t(magic[0]))),
                     unsigned(int(int8_t(magic[1]))), unsigned(int(int8_t(magic[2]))),
                     unsigned(int(int8_t(magic[3]))));
        return false;
    }
    std::memcpy(header.magic, magic, 4);
    if (!readU8(header.versionMajor)) {
        std::fprintf(stderr, "v_maj\n");
        return false;
    }
    if (!readU8(header.versionMinor)) {
        std::fprintf(stderr, "v_min\n");
        return false;
    }
    // Version 2.0 takes this path, as does 1.6: magic, two version bytes and two padding bytes, 8
    // in all. writeHeader emits the same padding as a zero.
    if (hasShortHeader()) {
        uint8_t ignored[2];
        return readBytes(ignored, 2);
    }
    if (!readU32(header.productId)) {
        std::fprintf(stderr, "prod_id\n");
        return false;
    }
    readString(header.productName);
    readString(header.vendorName);
    for (uint32_t& word : header.checksum)
        if (!readU32(word)) {
            std::fprintf(stderr, "checksum\n");
            return false;
        }
    return true;
}

void GngObjectIO::writeHeader()
{
    writeBytes(header.magic, 4);
    writeU8(header.versionMajor);
    writeU8(header.versionMinor);
    if (hasShortHeader()) {
        writeU16(0);
        return;
    }
    writeU32(header.productId);
    writeString(header.productName);
    writeString(header.vendorName);
    for (uint32_t word : header.checksum)
        writeU32(word);
}

void GngObjectIO::resetTables()
{
    readTable_.clear();
    writeTable_.clear();
    walkNodes_.clear();
    nextId_ = 1;
}

int32_t GngObjectIO::writeObject(GngObject* object)
{
    if (!object) {
        writeU32(0);
        writeU32(0);
        return 0;
    }
    auto found = writeTable_.find(object);
    if (found != writeTable_.end()) {
        writeU32(GngObjectRef::backReference);
        writeU32(uint32_t(found->second));
        return found->second;
    }
    int32_t id = nextId_++;
    // Entered before the record is written, so an object met again inside its own record becomes a
    // back-reference instead of endless recursion. The first object gets id 1 and the first new
    // one within its record gets 2.
    writeTable_[object] = id;
    writeU32(object->type());
    writeU32(uint32_t(id));
    if (object->write(*this))
        return id;
    // The failed object keeps its table entry, so a later mention returns its id as if all were
    // well; this flag is what remembers the failure.
    recordFailed_ = true;
    return -1;
}

int32_t GngObjectIO::writtenId(const GngObject* object) const
{
    auto found = writeTable_.find(object);
    return found == writeTable_.end() ? -1 : found->second;
}

uint64_t GngObjectIO::walkNodes(const GngObject* object) const
{
    auto found = walkNodes_.find(object);
    return found == walkNodes_.end() ? 1 : found->second;
}

GngObject* GngObjectIO::lookup(uint32_t id) const
{
    auto found = readTable_.find(id);
    return found == readTable_.end() ? nullptr : found->second.get();
}

void GngObjectIO::registerObject(GngObject* object, uint32_t id)
{
    // A repeated id replaces the earlier object for later lookups. The table's reference lasts
    // until resetTables, beyond the end of the read.
    readTable_[id] = object;
}
