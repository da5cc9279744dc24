// The texture of one terrain tile and level: its load state, the tile that owns it and
// its file name from the area's pattern. The picture is read on the reader thread and
// uploaded on the render thread (GgDataReader::uploadTexture); the scene's texture
// manager may unload it, after which the tile asks for it again.
#pragma once

#include "engine/GngTexture.h"

#include <cstdint>
#include <string>

class GgTile;

class GgTexture : public GngTexture
{
public:
    enum State : int32_t { NotLoaded = 0, Missing = 1, Requested = 2, Loaded = 3 };

    // "use_mipmaps": copied from the options at start; off by default.
    static bool useMipmaps;

    // Clamped, linear (mipmapped with useMipmaps) and registered with the texture manager
    // of the tile's area, if it has one.
    explicit GgTexture(GgTile* owner);
    ~GgTexture() override;

    void apply(GngTexUnit& unit) override;
    bool unload() override;

    // The area's pattern formatted with the tile's level, row and column, formed on the
    // first call and kept; empty when the name would leave the scenery folder.
    const std::string& fileName();
    bool fileExists();

    int32_t state() const { return state_; }
    // Also mirrored into the tile, whose deletion test reads it.
    void setState(int32_t state);
    GgTile* tile() const { return tile_; }

private:
    std::string formFileName() const;

    int32_t state_ = NotLoaded;
    GgTile* tile_;
    std::string fileName_;
    bool nameFormed_ = false;
};
