// A cube-map texture made of six face images (+X, -X, +Y, -Y, +Z, -Z), read from their
// image sources when first applied; its bytes are those of all faces uploaded.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngImageIO.h"
#include "engine/GngTexture.h"

class GngCubeMap : public GngTexture
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::CubeMap; }
    static constexpr int faceCount = 6;

    GngCubeMap(GngTextureManager* textureManager, int32_t format);

    // Replaces the source of a face (0 to 5) and makes the next apply upload again.
    void setImage(const BtkRefPtr<GngImageIO>& source, int face);
    GngImageIO* faceSource(int face) const;

    void apply(GngTexUnit& unit) override;
    bool needsApply(const GngTexUnit& unit) const override;

    int32_t uploadFormat;
    bool reload = true;

private:
    BtkRefPtr<GngImageIO> faces_[faceCount];
};
