// One asynchronous terrain load: its kind, status and target tile, the priority the
// reader thread serves it by (smaller first) and the work it does on that thread. The
// request holds no reference to its tile: a tile with a request in flight refuses
// deletion, so it outlives the request.
#pragma once

#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"
#include "base/BtkVec3d.h"
#include "engine/GngImage.h"

#include <cstdint>

class GgDataReader;
class GgTile;
class GgTinTile;

class GgDataRequest : public BtkObject
{
public:
    enum Kind : int32_t { TileLevel = 1, Texture = 2, TreeMap = 3, TreeElevation = 4 };
    enum Status : int32_t { Succeeded = 0, Failed = 1, NotExecuted = 3 };

    GgDataRequest(int32_t requestKind, GgTile* target) : kind(requestKind), tile(target) {}
    ~GgDataRequest() override;

    // Smaller is sooner; eye in earth-centred metres.
    virtual double priority(const BtkVec3d& eye) const;
    virtual void execute(GgDataReader& reader) = 0;

    int32_t kind;
    int32_t status = NotExecuted;
    GgTile* tile;
};

// Reads a TIN tile's levels up to `level` (-1: only its level table).
class GgTileDataRequest : public GgDataRequest
{
public:
    GgTileDataRequest(GgTinTile* target, int32_t wantedLevel);
    void execute(GgDataReader& reader) override;
    GgTinTile* tinTile() const;

    int32_t level;
    int32_t bytesLoaded = 0;
};

// Reads the picture of a tile's texture. Tiles get texture objects from the tile-texture
// code; a tile without one fails the request.
class GgTexDataRequest : public GgDataRequest
{
public:
    explicit GgTexDataRequest(GgTile* target) : GgDataRequest(Texture, target) {}
    void execute(GgDataReader& reader) override; // in GgTexture.cpp

    BtkRefPtr<GngImage> image; // read on the reader thread; null when it could not be
};
