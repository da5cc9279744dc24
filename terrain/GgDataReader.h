// The request queues of one terrain area: an intake list the render thread posts to
// (touched only under the global simulation lock), four pending lists (one per kind) that
// the reader thread serves nearest first, and the done list of finished requests that
// the render thread applies one per call. Also the area's tile index and TIN file.
#pragma once

#include "base/BtkMutex.h"
#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"
#include "base/BtkVec3d.h"
#include "terrain/GgDataRequest.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class GgDataReaderThread;
class GgTerrain;
class GgTexDataRequest;
class GgTexture;
class GngImage;

class GgDataReader : public BtkObject
{
public:
    using RequestList = std::list<BtkRefPtr<GgDataRequest>>;

    GgDataReader();
    ~GgDataReader() override;

    // Reads "<base>.idx" and checks "<base>.tin"; false when either is missing or broken
    // (see isBroken): the area then has no TIN tiles and draws from its grid.
    bool open(GgTerrain* terrain, const std::string& basePath);
    // The tile files exist but cannot be used: a short index, or offsets outside the file.
    bool isBroken() const { return broken_; }
    // Reads the tile's level table if needed and its levels up to `level`; the bytes added,
    // or -1 when the TIN file cannot be opened or the tile's data is broken.
    int loadTile(GgTinTile* tile, int level);

    void postTileRequest(GgTinTile* tile, int level);
    void postTextureRequest(GgTile* tile);
    // A GgTreeDataRequest: the tile's tree maps and the placement of its trees.
    void postTreeRequest(GgTinTile* tile);
    void postRequest(GgDataRequest* request); // any kind, to the intake list

    // Render thread: moves the intake list to the pending lists unless the reader thread
    // holds the pending lock (then nothing changes until the next call), and wakes the
    // reader thread when it moved anything.
    void handOver(const BtkVec3d& eye);
    // The first finished request, or null when there is none or the done lock is busy.
    BtkRefPtr<GgDataRequest> takeFinished();
    int numPendingRequests();
    int numFinishedRequests();
    int numIntakeRequests() const { return int(intake_.size()); }

    // Takes a request back (synchronous loads, cancelling).
    BtkRefPtr<GgTexDataRequest> takeTextureRequest(GgTile* tile);
    bool takeTileRequest(GgTinTile* tile, int& level);

    // Holds the serving thread's lock so that no request of any area runs meanwhile.
    void lockSync();
    void unlockSync();
    // The serving thread's lock for a scope (re-entrant: loads may nest).
    class SyncLock
    {
    public:
        explicit SyncLock(GgDataReader* reader) : reader_(reader)
        {
            if (reader_)
                reader_->lockSync();
        }
        ~SyncLock()
        {
            if (reader_)
                reader_->unlockSync();
        }
        SyncLock(const SyncLock&) = delete;
        SyncLock& operator=(const SyncLock&) = delete;

    private:
        GgDataReader* reader_;
    };

    // Reader thread, under the thread lock: one request of each kind, nearest first; false
    // when there was nothing to serve (true also when a list was busy and not looked at).
    bool serve();
    // Releases every request still queued (the area is going).
    void clear();

    // ---- Tile textures (GgTexture.cpp) ----
    // Reads a picture (any thread); null when it cannot be read.
    BtkRefPtr<GngImage> loadImage(const std::string& path);
    // Render thread: creates and fills the texture's GL texture, unchanged from the image.
    void uploadTexture(GgTexture* texture, GngImage* image);
    // Render thread: takes the tile's texture request back and loads it at once; false
    // when the tile had none.
    bool loadTextureNow(GgTile* tile);

    GgTerrain* terrain() const { return terrain_; }
    GgDataReaderThread* thread = nullptr;
    void* forestGenerator = nullptr;
    const std::string& tinPath() const { return tinPath_; }
    const std::vector<int32_t>& index() const { return index_; }

private:
    static int pendingSlot(int kind) { return kind - 1; }
    BtkRefPtr<GgDataRequest> takeFrom(RequestList& list, int kind, GgTile* tile);

    GgTerrain* terrain_ = nullptr;
    std::vector<int32_t> index_;
    std::string tinPath_;
    bool broken_ = false;
    BtkMutex pendingLock_;
    BtkMutex doneLock_;
    RequestList intake_;
    RequestList done_;
    RequestList pending_[4];
    BtkVec3d eye_;
};
