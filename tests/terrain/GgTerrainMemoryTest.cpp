// The terrain's memory counter against the heap: the whole demo scenery loaded at full
// detail grows the heap by what the counter says, and fits the default limit.
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// gcc says so with __SANITIZE_*__, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VT_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VT_SANITIZER_HEAP 1
#endif
#endif

#if defined(VT_SANITIZER_HEAP)
// The sanitizers' allocator answers for the heap (their runtime's public interface).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

// Bytes the program holds on the heap now.
int64_t heapInUse()
{
#if defined(VT_SANITIZER_HEAP)
    return int64_t(__sanitizer_get_current_allocated_bytes());
#else
    return int64_t(mallinfo2().uordblks);
#endif
}

} // namespace

TEST(TerrainMemory, WholeDemoSceneryAtFullDetailGrowsTheHeapByWhatMemSizeCounts)
{
    const bool savedModels = GgTerrain::useTileModels;
    GgTerrain::useTileModels = false; // models are the area's, not the tiles'
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    group->readerThread->threadLock().lock(); // only the synchronous loads read
    ASSERT_TRUE(group->addTerrain(std::string(VT_BINARY_DIR) + "/data/scenery/demo/terrain", 0, 0, 0));
    GgTerrain* area = group->areas[0].get();

    const int64_t heapBefore = heapInUse();
    const int32_t countedBefore = GgTerrain::memSize;
    for (int row = 0; row < area->rows; ++row)
        for (int column = 0; column < area->cols; ++column)
            ASSERT_NE(area->loadFullDetail(area->rowLatitude(row) + area->dlat / 2,
                                           area->columnLongitude(column) + area->dlon / 2, 0),
                      nullptr);
    const int64_t heapGrowth = heapInUse() - heapBefore;
    const int64_t counted = GgTerrain::memSize - countedBefore;

    EXPECT_GT(counted, 1000000);
    EXPECT_NEAR(double(heapGrowth), double(counted), 0.2 * double(counted));
    EXPECT_LE(counted, 30000000) << "the default terrain_cache_size";
    RecordProperty("heap_growth_bytes", std::to_string(heapGrowth));
    RecordProperty("mem_size_bytes", std::to_string(counted));
    std::printf("heap growth %lld bytes, memSize %lld bytes\n", (long long)heapGrowth, (long long)counted);

    group->readerThread->threadLock().unlock();
    group.reset();
    GgTerrain::useTileModels = savedModels;
}
