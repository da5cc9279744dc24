// The terrain's reader thread running free while the render thread flies over the demo
// scenery: tree-elevation requests query tiles on the reader thread while levels are
// applied, and synchronous loads take requests back while the thread serves. Built and
// run under ThreadSanitizer too.
#include "DemoViewSupport.h"
#include "base/BtkThread.h"
#include "base/BtkTimer.h"
#include "engine/GngCamera.h"
#include "terrain/GgDataReader.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTerrainQuery.h"
#include "terrain/GgTinTile.h"
#include "terrain/GgTreeElevRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Tree-elevation requests as the forest posts them: a lattice of points over the tile.
void postTreeElevations(GgTerrain& area, GgTinTile* tile)
{
    BtkRefPtr<GgTreeElevRequest> request = new GgTreeElevRequest(tile, nullptr, -1);
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            request->points.push_back({tile->firstLon() + (j + 0.5) / 16 * (tile->lastLon() - tile->firstLon()),
                                       tile->firstLat() + (i + 0.5) / 16 * (tile->lastLat() - tile->firstLat()), 0.0});
    area.dataReader()->postRequest(request.get());
}

} // namespace

TEST(TerrainThreads, ReaderTreeElevationsAndSynchronousLoadsShareTheTilesSafely)
{
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    ASSERT_TRUE(group->addTerrain(std::string(VT_BINARY_DIR) + "/data/scenery/demo/terrain", 0, 0, 0));
    GgTerrain* area = group->areas[0].get();
    GngCamera camera;
    camera.setPerspective(60.0f, 4.0f / 3.0f, 1.0f, 60000.0f);
    camera.setViewport(0, 0, 800, 600);

    // A few seconds of flight along the valley at 300 m to 1500 m above the sphere's
    // datum, turning; exact elevations, full detail and refinement asked for on the way.
    const double start = Btk::currentTimeMs();
    int frame = 0, exactAnswers = 0;
    // At least 40 frames, so that a loaded machine (or ThreadSanitizer) still flies the path.
    while (Btk::currentTimeMs() - start < 3000.0 || frame < 40) {
        double t = std::min(1.0, (Btk::currentTimeMs() - start) / 3000.0);
        double lat = area->lat0 + (0.15 + 0.7 * t) * (area->lat1 - area->lat0);
        double lon = area->lon0 + (0.4 + 0.3 * std::sin(6.0 * t)) * (area->lon1 - area->lon0);
        demo_view::aim(camera, lat, lon, 900.0 + 600.0 * std::cos(5.0 * t), 30.0 + 200.0 * t, 15.0);
        area->frameNumber += 1;
        area->prepare(&camera, camera.view);
        area->processFinishedRequest();

        GgTile* leaf = area->rootTile()->findLeaf(lat, lon);
        auto* tile = leaf && leaf->isTin() ? static_cast<GgTinTile*>(leaf) : nullptr;
        if (tile && tile->loadedLevel >= 0)
            postTreeElevations(*area, tile);
        if (frame % 3 == 0) {
            GgTerrainQuery exact(0.0f);
            double h = group->getElevationExact(lat + 0.004, lon - 0.006, exact);
            ASSERT_NE(h, DBL_MAX) << "frame " << frame;
            auto* answered = static_cast<GgTinTile*>(exact.tile.get());
            ASSERT_NE(answered, nullptr);
            // Asked for the finest: answered from the finest level.
            EXPECT_EQ(exact.foundLevel, answered->levelCount() - 1) << "frame " << frame;
            ++exactAnswers;
        }
        if (frame % 5 == 0)
            group->loadFullDetail(lat - 0.01, lon + 0.01, 1);
        if (frame % 7 == 0)
            group->findTile(lat + 0.02, lon, 2.0f, 1);
        ++frame;
        BtkThread::usleep(1000);
    }
    EXPECT_GT(exactAnswers, 10) << frame << " frames";
    group.reset();
}
