// A 2D texture whose pixels come lazily from an image file; shared by path through the
// scene's texture manager. (The upload itself joins with the image classes.)
#pragma once

#include "engine/GngTexture.h"

#include <string>

class GngTexture2D : public GngTexture
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::Texture2D; }

    GngTexture2D(GngTextureManager* textureManager, int32_t format);

    void apply(GngTexUnit& unit) override;
    bool needsApply(const GngTexUnit& unit) const override;
    bool read(GngObjectIO& io) override;
    bool write(GngObjectIO& io) override;

    // The file name without directories, as the texture record stores it.
    std::string fileName() const;

    std::string imagePath; // the image source's file, empty when none
    int32_t uploadFormat;  // pixel-format code, 0 = the image's own
    bool reload = true;
};
