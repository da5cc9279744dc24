// Feeds arbitrary bytes to the DDS reader as a plain ".dds" and as a ".dds.gz" file (zlib
// reads bytes that are not gzip as they are), decodes what loads and saves it again.
#include "engine/GngImage.h"
#include "engine/GngImageDdsIO.h"
#include "engine/GngImageIO.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Decoding and saving are skipped for images larger than this, to keep runs fast.
constexpr uint32_t maxWorkBytes = 1 << 16;

const std::string& workDir()
{
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vt-fuzz-dds-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        std::string path = made ? made : ".";
        static std::string removeAtExit;
        removeAtExit = made ? path : "";
        std::atexit([] {
            std::error_code ignored;
            if (!removeAtExit.empty())
                std::filesystem::remove_all(removeAtExit, ignored);
        });
        return path;
    }();
    return dir;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* out = fopen(path.c_str(), "wb");
    if (!out)
        return;
    if (size > 0)
        fwrite(data, 1, size, out);
    fclose(out);
}

void loadAndUse(const std::string& path)
{
    GngImage image;
    if (!GngImageIO::loadImage(image, path) || image.getBytes() > maxWorkBytes)
        return;
    GngImage rgba;
    if (GngImage::isBlockFormat(image.getFormat()))
        image.decompressDxt(rgba, GngImage::RGBA_32);
    GngImageIO::create(workDir() + "/out.dds")->save(image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= GngImageDdsIO::headerBytes) {
        GngImage image;
        GngImageDdsIO("memory.dds").parseHeader(data, image);
    }
    for (const char* name : {"/in.dds", "/in.dds.gz"}) {
        const std::string path = workDir() + name;
        writeFile(path, data, size);
        loadAndUse(path);
    }
    return 0;
}
