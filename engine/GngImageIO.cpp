/*
 * Chooses a reader by the file name alone: create() compares a lower-case copy of the name with
 * the DDS endings, and loadImage() runs load() on whatever create() returns.
 */
#include "engine/GngImageIO.h"

#include "engine/GngImageDdsIO.h"
#include "engine/GngQImageIO.h"

#include <cctype>
#include <cstdio>

namespace {
bool endsWith(const std::string& text, const std::string& tail)
{
    // The size test comes first, since the subtraction would wrap around for a text shorter than
    // the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
} // namespace

BtkRefPtr<GngImageIO> GngImageIO::create(const std::string& fileName)
{
    std::string lower = fileName;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (endsWith(lower, ".dds") || endsWith(lower, ".dds.gz"))
        return BtkRefPtr<GngImageIO>(new GngImageDdsIO(fileName));
    return BtkRefPtr<GngImageIO>(new GngQImageIO(fileName));
}

bool GngImageIO::loadImage(GngImage& image, const std::string& fileName)
{
    BtkRefPtr<GngImageIO> reader = create(fileName);
    return reader->load(image);
}

bool GngImageIO::loadSubImage(GngImage&, int, int, int, int)
{
    fputs("GngImageIO::loadSubImage() not implemented!\n", stderr);
    return false;
}
