/*
 * Carries load requests from the render thread to the loader thread and back. A posted request
 * waits in the intake list, handOver() moves it to the pending list of its kind, serve() executes
 * it and appends it to the done list, and takeFinished() gives it out. Separate locks guard the
 * pending and done lists; handOver() and takeFinished() only try them, so a busy lock costs a
 * delay instead of a stall. open() has to succeed before tiles can be loaded, since it supplies
 * the offsets and the TIN path.
 */
#include "terrain/GgDataReader.h"

#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "base/BtkThread.h"
#include "terrain/GgBinaryIO.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTinTile.h"
#include "terrain/GgTreeElevRequest.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

namespace {

struct FileCloser
{
    void operator()(FILE* f) const { if (f) std::fclose(f); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// Serving order of the kinds in one pass.
constexpr int serveOrder[4] = {GgDataRequest::TileLevel, GgDataRequest::Texture, GgDataRequest::TreeMap,
                               GgDataRequest::TreeElevation};

} // namespace

GgDataReader::GgDataReader() = default;

GgDataReader::~GgDataReader() = default;

bool GgDataReader::open(GgTerrain* terrain, const std::string& basePath)
{
    broken_ = false;
    std::string indexPath = basePath + ".idx";
    FileHandle indexFile(Btk::fopenRegularFile(indexPath));
    if (!indexFile) {
        std::fprintf(stderr, "couldn't find index file: %s\n", indexPath.c_str());
        return false;
    }
    // One 32-bit offset per grid cell, row by row: 4 rows of 5 columns need 20 offsets, or 80
    // bytes. A shorter file marks the area broken, while a longer one passes because the surplus
    // is not read.
    size_t cells = size_t(terrain->rows) * size_t(terrain->cols);
    index_.assign(cells, 0);
    size_t got = std::fread(index_.data(), sizeof(int32_t), cells, indexFile.get());
    indexFile.reset();
    if (got != cells) {
        logError() << "GgDataReader: index file " << indexPath << " holds " << got << " of " << cells << " tile offsets";
        broken_ = true;
        return false;
    }
    std::string path = basePath + ".tin";
    FileHandle tinFile(Btk::fopenRegularFile(path));
    if (!tinFile) {
        std::fprintf(stderr, "couldn't find TIN file: %s\n", path.c_str());
        return false;
    }
    long size = GgBinary::fileSize(tinFile.get());
    // Each offset must name an existing byte: with a size of 1000, 999 passes and 1000 does not.
    // Checking all of them here means loadTile() can seek by index_ without testing against the
    // file size again.
    for (int32_t offset : index_)
        if (offset < 0 || offset >= size) {
            logError() << "GgDataReader: index file " << indexPath << " points outside " << path << " (offset "
                       << offset << ", size " << size << ")";
            broken_ = true;
            return false;
        }
    // Set last, so a failed open() does not replace the path or terrain that loadTile() works
    // with.
    tinPath_ = path;
    terrain_ = terrain;
    return true;
}

// Opens the TIN file afresh on each call and closes it on return through FileHandle, so no file
// position is shared between loads. The level table is read only while the tile has no levels yet.
int GgDataReader::loadTile(GgTinTile* tile, int level)
{
    FileHandle file(Btk::fopenRegularFile(tinPath_));
    if (!file || tile->isBroken())
        return -1;
    if (tile->levels.empty()) {
        // Same row-by-row order as the index file: row 2, column 3 in a grid of 5 columns is cell
        // 13.
        size_t cell = size_t(tile->row) * size_t(terrain_->cols) + tile->column;
        if (cell >= index_.size() || !tile->readLevelTable(file.get(), index_[cell]))
            return -1;
    }
    // Level -1 asks for the table alone, so 0 bytes here is a success and not the -1 of a failure.
    if (level < 0 || tile->levels.empty())
        return 0;
    // A level beyond the last is lowered to it: with 4 levels, a request for 9 loads up to level
    // 3.
    return tile->loadLevels(file.get(), std::min(level, tile->levelCount() - 1));
}

void GgDataReader::postRequest(GgDataRequest* request)
{
    intake_.push_back(request);
}

void GgDataReader::postTileRequest(GgTinTile* tile, int level)
{
    postRequest(new GgTileDataRequest(tile, level));
}

void GgDataReader::postTextureRequest(GgTile* tile)
{
    postRequest(new GgTexDataRequest(tile));
}

void GgDataReader::postTreeRequest(GgTinTile* tile)
{
    postRequest(new GgTreeDataRequest(tile));
}

void GgDataReader::handOver(const BtkVec3d& eye)
{
    if (!pendingLock_.tryLock())
        return;
    // Written under the pending lock because serve() reads it under the same lock to rank
    // requests.
    eye_ = eye;
    const bool moved = !intake_.empty();
    // Kinds run from 1 to 4 and slots from 0 to 3, so a TreeMap request (3) lands in slot 2.
    // Appending keeps the posting order, which decides between equal priorities.
    for (auto& request : intake_)
        pending_[pendingSlot(request->kind)].push_back(std::move(request));
    intake_.clear();
    pendingLock_.unlock();
    if (moved && thread)
        thread->wake();
}

BtkRefPtr<GgDataRequest> GgDataReader::takeFinished()
{
    if (!doneLock_.tryLock())
        return nullptr;
    BtkRefPtr<GgDataRequest> request;
    if (!done_.empty()) {
        request = std::move(done_.front());
        done_.pop_front();
    }
    doneLock_.unlock();
    return request;
}

int GgDataReader::numPendingRequests()
{
    BtkScopedLock guard(pendingLock_);
    size_t n = 0;
    for (const auto& list : pending_)
        n += list.size();
    return int(n);
}

int GgDataReader::numFinishedRequests()
{
    BtkScopedLock guard(doneLock_);
    return int(done_.size());
}

// Takes at most one request of each kind, so a long list of tile levels cannot hold up textures or
// trees.
bool GgDataReader::serve()
{
    bool served = false;
    for (int kind : serveOrder) {
        if (!pendingLock_.tryLock()) {
            served = true; // the render thread is handing over: look again soon
            continue;
        }
        RequestList& list = pending_[pendingSlot(kind)];
        if (list.empty()) {
            pendingLock_.unlock();
            continue;
        }
        served = true;
        // Starting at the first entry gives a valid choice even if no priority compares below
        // DBL_MAX. With distances 900, 300 and 300 the second entry is chosen.
        auto best = list.begin();
        double bestPriority = DBL_MAX;
        for (auto it = list.begin(); it != list.end(); ++it) {
            double p = (*it)->priority(eye_);
            if (p < bestPriority) { // strictly: among equals the first posted wins
                bestPriority = p;
                best = it;
            }
        }
        BtkRefPtr<GgDataRequest> request = std::move(*best);
        list.erase(best);
        pendingLock_.unlock();

        // Runs with neither list lock held, so the render thread can hand over and collect during
        // a slow file read. Meanwhile the request is in none of the lists and only this local
        // reference keeps it.
        request->execute(*this);

        doneLock_.lock();
        done_.push_back(std::move(request));
        doneLock_.unlock();
        BtkThread::yield();
    }
    return served;
}

// Removes the first match and passes its reference to the caller; for pending_ and done_ the
// caller must hold the matching lock.
BtkRefPtr<GgDataRequest> GgDataReader::takeFrom(RequestList& list, int kind, GgTile* tile)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)->kind == kind && (*it)->tile == tile) {
            BtkRefPtr<GgDataRequest> request = std::move(*it);
            list.erase(it);
            return request;
        }
    return nullptr;
}

// Looks in the order a request travels: intake, pending, done. One being executed at that moment
// is in no list and is not found; holding lockSync() around the call keeps the loader thread from
// being in that state.
BtkRefPtr<GgTexDataRequest> GgDataReader::takeTextureRequest(GgTile* tile)
{
    BtkRefPtr<GgDataRequest> found = takeFrom(intake_, GgDataRequest::Texture, tile);
    if (!found) {
        BtkScopedLock guard(pendingLock_);
        found = takeFrom(pending_[pendingSlot(GgDataRequest::Texture)], GgDataRequest::Texture, tile);
    }
    if (!found) {
        BtkScopedLock guard(doneLock_);
        found = takeFrom(done_, GgDataRequest::Texture, tile);
    }
    return BtkRefPtr<GgTexDataRequest>(static_cast<GgTexDataRequest*>(found.get()));
}

// On success `level` receives the level the request asked for; otherwise it is left unchanged.
bool GgDataReader::takeTileRequest(GgTinTile* tile, int& level)
{
    BtkRefPtr<GgDataRequest> found = takeFrom(intake_, GgDataRequest::TileLevel, tile);
    if (!found) {
        BtkScopedLock guard(pendingLock_);
        found = takeFrom(pending_[pendingSlot(GgDataRequest::TileLevel)], GgDataRequest::TileLevel, tile);
    }
    if (!found) {
        BtkScopedLock guard(doneLock_);
        found = takeFrom(done_, GgDataRequest::TileLevel, tile);
        if (found && terrain_)
            terrain_->applyTileRequest(found.get()); // finished: apply it as the frame would
    }
    if (!found)
        return false;
    level = static_cast<GgTileDataRequest*>(found.get())->level;
    // Comes after a finished request was applied, because the state depends on the loadedLevel
    // that results.
    tile->levelState = tile->loadedLevel < 0 ? GgTinTile::NothingRequested : GgTinTile::Idle;
    return true;
}

void GgDataReader::lockSync()
{
    if (thread)
        thread->threadLock().lock();
}

void GgDataReader::unlockSync()
{
    if (thread)
        thread->threadLock().unlock();
}

void GgDataReader::clear()
{
    intake_.clear();
    {
        // This lock is released before the done lock is taken, so the two are not held together
        // here.
        BtkScopedLock guard(pendingLock_);
        for (auto& list : pending_)
            list.clear();
    }
    BtkScopedLock guard(doneLock_);
    done_.clear();
}
