// The demo scenery's generated forest: its configuration, models, texture and tree maps
// load, and its maps put trees where the classes say.
#include "ForestFixture.h"
#include "engine/GngImage.h"
#include "engine/GngImageIO.h"
#include "engine/GngScene.h"
#include "terrain/GgForestGen.h"
#include "terrain/GgTreeTile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {
// The scenery is read from the build tree, so it has to be generated there before these tests run.
const std::string demoDir = std::string(VT_BINARY_DIR) + "/data/scenery/demo";
}

TEST(DemoForest, ConfigurationModelsAndTextureLoad)
{
    GngScene scene;
    GgForestGen forest(nullptr);
    // Set up before the load so that the loader's messages are caught and can be shown if it
    // fails.
    BtkLogCapture capture;
    ASSERT_TRUE(forest.initFromDirectory(&scene, demoDir + "/forest/")) << capture.text();
    EXPECT_EQ(forest.models.size(), 2u);
    EXPECT_EQ(forest.billboards.size(), 2u);
    EXPECT_EQ(forest.classes.size(), 2u);
    EXPECT_EQ(forest.tileRows, 2);
    for (const auto& model : forest.models)
        EXPECT_GT(model->size(), 0u);
}

TEST(DemoForest, TreeMapsPlaceTreesAndSpareTheAirfield)
{
    GngScene scene;
    GgForestGen forest(nullptr);
    ASSERT_TRUE(forest.initFromDirectory(&scene, demoDir + "/forest/"));
    int mapFiles = 0, trees = 0;
    for (const auto& entry : std::filesystem::directory_iterator(demoDir + "/forest")) {
        std::string name = entry.path().filename().string();
        // A map's name is "trees", three digits of row, three of column and ".map": 5 + 3 + 3 + 4
        // = 15 characters. "trees009012.map" gives row 9, column 12.
        if (name.size() != 15 || name.rfind("trees", 0) != 0 || entry.path().extension() != ".map")
            continue;
        ++mapFiles;
        // Further maps are only counted, which keeps the test short. Directory order is
        // unspecified, so the tree total below has to hold whichever six come first.
        if (mapFiles > 6)
            continue;
        int row = std::stoi(name.substr(5, 3)), column = std::stoi(name.substr(8, 3));
        std::vector<BtkRefPtr<GgTreeTile>> tiles;
        // One map covers 0.009 by 0.0132 degrees, about 1 km each way at this latitude.
        double lat0 = 47.0 + row * 0.009, lon0 = 10.0 + column * 0.0132;
        GgTreeTile::loadForestData(forest, nullptr, row, column, lat0, lon0, lat0 + 0.009, lon0 + 0.0132, tiles);
        EXPECT_EQ(tiles.size(), 4u) << name;
        // A fixed seed, so the same map gives the same trees in each run.
        BtkRandom random(5);
        for (const auto& tile : tiles) {
            tile->generate(random);
            for (const auto& group : tile->groups)
                trees += int(group.instances.size());
        }
    }
    EXPECT_GT(mapFiles, 100);
    EXPECT_GT(trees, 1000);
}

TEST(DemoForest, NoTreeStandsOnTheRunway)
{
    GngScene scene;
    GgForestGen forest(nullptr);
    ASSERT_TRUE(forest.initFromDirectory(&scene, demoDir + "/forest/"));
    // The 800 m by 40 m strip along the meridian through the airfield (10 km north, 12.485
    // km east), in the TIN tiles of rows 9 and 10, column 12; with a tree's spread.
    const double runwayLat = 47.0 + 10.0 / 111.1949, runwayLon = 10.0 + 12.48499 / (111.1949 * 0.67995);
    int near = 0;
    // The runway's centre, at 47.08993 N, lies some 7 m south of the border between the rows at
    // 47.090, so the strip reaches into both. In longitude it is near the middle of column 12.
    for (int row : {9, 10}) {
        std::vector<BtkRefPtr<GgTreeTile>> tiles;
        double lat0 = 47.0 + row * 0.009, lon0 = 10.0 + 12 * 0.0132;
        GgTreeTile::loadForestData(forest, nullptr, row, 12, lat0, lon0, lat0 + 0.009, lon0 + 0.0132, tiles);
        BtkRandom random(5);
        for (const auto& tile : tiles) {
            tile->generate(random);
            for (const auto& group : tile->groups)
                for (const auto& tree : group.instances) {
                    // A tree's place is stored as a fraction of its own tile: 0 is the lat0 edge,
                    // 65535 the lat1 edge.
                    double lat = tile->lat0 + tree.latFraction / 65535.0 * (tile->lat1 - tile->lat0);
                    double lon = tile->lon0 + tree.lonFraction / 65535.0 * (tile->lon1 - tile->lon0);
                    double northM = (lat - runwayLat) * 111194.9, eastM = (lon - runwayLon) * 111194.9 * 0.67995;
                    // Half the strip's length and width, 400 m and 20 m, each with 10 m added for
                    // the spread.
                    EXPECT_FALSE(std::fabs(northM) < 410 && std::fabs(eastM) < 30) << northM << " " << eastM;
                    // Counts trees within 1 km north-south and east-west; without any, the check
                    // above would pass on an empty forest.
                    near += std::fabs(northM) < 1000 && std::fabs(eastM) < 1000;
                }
        }
    }
    EXPECT_GT(near, 0) << "woods in sight of the airfield";
}

TEST(DemoForest, SunTextureIsAPicture)
{
    GngImage image;
    // The same file that the demo scene's sun is drawn with.
    ASSERT_TRUE(GngImageIO::loadImage(image, std::string(VT_BINARY_DIR) + "/data/textures/sun.tif"));
    EXPECT_EQ(image.getWidth(), 64);
}
