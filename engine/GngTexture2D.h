// A 2D texture whose pixels come lazily from an image file (its image source), read and
// uploaded on first apply and again after the texture manager unloaded it; or pixels given
// directly (an image, the frame buffer), which pin it. Shared by path through the scene's
// texture manager.
//
// Its model-file record (after the object reference, type 0x5021):
//   upload format u32 | file name (no directories) | wrap S, wrap T u32 |
//   magnification, minification filter u32 | anisotropy f32
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngImageIO.h"
#include "engine/GngTexture.h"

#include <string>

class GngImage;

class GngTexture2D : public GngTexture
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::Texture2D; }

    GngTexture2D(GngTextureManager* textureManager, int32_t format);

    void apply(GngTexUnit& unit) override;
    bool needsApply(const GngTexUnit& unit) const override;
    bool read(GngObjectIO& io) override;
    bool write(GngObjectIO& io) override;

    // Uploads the image at once on the unit and pins the texture.
    void setImage(const GngImage& image, int unit);
    // Fills a new GL texture from the frame buffer and pins the texture.
    void copyFromFrameBuffer(int x, int y, int copyWidth, int copyHeight, int unit);

    // The reader the pixels come from; its file becomes imagePath.
    void setImageSource(const BtkRefPtr<GngImageIO>& source);
    // The reader for imagePath (made when the path was set by other means), or null.
    GngImageIO* imageSource();

    // The file name without directories, as the texture record stores it.
    std::string fileName() const;

    std::string imagePath; // the image source's file, empty when none
    int32_t uploadFormat;  // pixel-format code, 0 = the image's own
    bool reload = true;    // drop the GL texture at the next apply

private:
    bool loadFailed_ = false; // the source's file did not load; kept until a reload
    // A new GL name bound on the unit, whose cache record is forgotten.
    void bindNewName(int unit);

    BtkRefPtr<GngImageIO> source_;
};
