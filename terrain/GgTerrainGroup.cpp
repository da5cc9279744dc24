/*
 * Routes ground questions to the terrain area that covers a point and passes shared settings and
 * objects on to every area. A point query picks the first covering area and leaves the answer to
 * it; a query that still holds a tile tries that tile before any area. Scales and shadow objects
 * are kept in the group as well as in the areas, because addArea hands the group's copies to an
 * area that joins later. All areas made by addTerrain read through one reader thread, which
 * therefore has to outlive them. The noise texture and program are built apart from this and are
 * stored only when every step has worked.
 */
#include "terrain/GgTerrainGroup.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "engine/GngGL.h"
#include "engine/GngImage.h"
#include "engine/GngNoiseTexture2D.h"
#include "engine/GngProgram.h"
#include "engine/GngScene.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgShadowObject.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTinTile.h"

#include <algorithm>
#include <cfloat>

GgTerrainGroup::GgTerrainGroup(GngScene* scene) : GngGroup(scene), readerThread(new GgDataReaderThread())
{
    name_ = "(TerrainGroup)";
}

GgTerrainGroup::~GgTerrainGroup()
{
    shadowObjects.clear();
    noiseProgram.reset();
    noiseTexture.reset();
    // Each area withdraws its reader from the thread as it goes, before the thread stops.
    for (const auto& area : areas)
        removeChild(area.get());
    areas.clear();
    readerThread.reset();
}

bool GgTerrainGroup::addTerrain(const std::string& name, int keyLat, int keyLon, int priority)
{
    BtkRefPtr<GgTerrain> area = new GgTerrain(scene_);
    logDebug() << "Initialize " << name;
    // A failed init leaves the group as it was: nothing has been listed yet, and the local
    // reference gives the area up on return.
    if (!area->init(name, readerThread.get()))
        return false;
    addArea(area.get(), keyLat, keyLon, priority);
    // True tells that the area could be read, not that it was kept: addArea may still have dropped
    // it for its priority.
    return true;
}

void GgTerrainGroup::addArea(GgTerrain* area, int keyLat, int keyLon, int priority)
{
    for (const auto& existing : areas)
        if (existing->keyLat == keyLat && existing->keyLon == keyLon) {
            // Only a strictly higher priority already in place keeps the new area out: against an
            // existing 5, a new 3 is dropped, while a new 5 or 7 goes on to be added. A dropped
            // area is left untouched and the bounds do not change.
            if (existing->priority > priority)
                return;
            break;
        }
    area->pixScale = pixScale;
    area->texScale = texScale;
    area->lodInDraw = lodInDraw;
    area->shadowsInDraw = shadowsInDraw;
    area->keyLat = keyLat;
    area->keyLon = keyLon;
    area->priority = priority;
    area->shadowObjects.insert(area->shadowObjects.end(), shadowObjects.begin(), shadowObjects.end());
    areas.push_back(area);
    addChild(area);
    // The bounds are computed afresh from all areas. The start values lie outside any latitude or
    // longitude, so the first area replaces each of them: min(999, 47) gives 47 and max(-999, 48)
    // gives 48.
    south = west = 999;
    north = east = -999;
    for (const auto& a : areas) {
        south = std::min(south, a->lat0);
        west = std::min(west, a->lon0);
        north = std::max(north, a->lat1);
        east = std::max(east, a->lon1);
    }
    area->group = this;
}

GgTerrain* GgTerrainGroup::areaAt(double lat, double lon) const
{
    for (const auto& area : areas)
        if (area->covers(lat, lon))
            return area.get();
    return nullptr;
}

double GgTerrainGroup::getElevation(double lat, double lon, float maxError)
{
    GgTerrain* area = areaAt(lat, lon);
    return area ? area->getElevation(lat, lon, maxError) : DBL_MAX;
}

bool GgTerrainGroup::querySurface(double lat, double lon, GgTerrainQuery& query)
{
    // While the point stays on the tile of the last answer, no area is searched at all.
    if (query.tile && query.tile->query(lat, lon, query))
        return true;
    // The old tile is let go before the search, so a point outside every area comes back with no
    // tile instead of one that does not hold it.
    query.tile.reset();
    GgTerrain* area = areaAt(lat, lon);
    return area && area->query(lat, lon, query);
}

double GgTerrainGroup::getElevationExact(double lat, double lon, GgTerrainQuery& query)
{
    GgTerrain* area = areaAt(lat, lon);
    if (!area)
        return DBL_MAX;
    // The first query answers from what is loaded now and reports that level's error. Only if this
    // is too coarse, say 5 m where 1 m is allowed, is the tile refined, without a ring around it,
    // and asked again. The refinement loads data, so this call can take much longer than
    // getElevation.
    area->query(lat, lon, query);
    if (query.maxError < query.error) {
        area->refineToError(lat, lon, query.maxError, 0);
        area->query(lat, lon, query);
    }
    return query.elevation;
}

GgTinTile* GgTerrainGroup::loadFullDetail(double lat, double lon, int n)
{
    GgTerrain* area = areaAt(lat, lon);
    return area ? area->loadFullDetail(lat, lon, n) : nullptr;
}

GgTinTile* GgTerrainGroup::findTile(double lat, double lon, float maxError, int n)
{
    GgTerrain* area = areaAt(lat, lon);
    return area ? area->refineToError(lat, lon, maxError, n) : nullptr;
}

void GgTerrainGroup::setPixScale(double scale)
{
    // The group's own copy is what addArea gives to areas that join later; setting only the areas
    // would leave those with the old scale.
    pixScale = scale;
    for (auto& area : areas)
        area->pixScale = scale;
}

void GgTerrainGroup::setTexScale(double scale)
{
    texScale = scale;
    for (auto& area : areas)
        area->texScale = scale;
}

// ---- Drawing side ----

bool GgTerrainGroup::cullTest(GngCamera* camera, const GngMatrix& modelview)
{
    for (const auto& area : areas)
        area->cullTest(camera, modelview);
    // The areas' own results are not passed on: the group itself always counts as visible.
    return true;
}

void GgTerrainGroup::addShadowObject(GgShadowObject* object)
{
    shadowObjects.push_back(object);
    for (const auto& area : areas)
        area->shadowObjects.push_back(object);
}

void GgTerrainGroup::removeShadowObject(GgShadowObject* object)
{
    auto found = std::find(shadowObjects.begin(), shadowObjects.end(), object);
    // An object that is not in the list is no error, but erasing the end iterator would be, hence
    // the test. The areas are asked in either case.
    if (found != shadowObjects.end())
        shadowObjects.erase(found);
    for (const auto& area : areas)
        area->removeShadowObject(object);
}

bool GgTerrainGroup::initNoiseShader()
{
    return initNoiseShader(Btk::dataDir + "/shaders");
}

namespace {
// A shader of the noise program, or null with a warning naming what went wrong.
BtkRefPtr<GngShader> loadNoiseShader(const std::string& path, GLenum type, const char* missing, const char* kind)
{
    if (!Btk::fileExists(path)) {
        logWarning() << missing;
        return nullptr;
    }
    BtkRefPtr<GngShader> shader = new GngShader();
    if (!shader->loadSource(path, type)) {
        logWarning() << "Tile noise " << kind << " shader refused: " << path;
        return nullptr;
    }
    return shader;
}
} // namespace

bool GgTerrainGroup::initNoiseShader(const std::string& directory)
{
    if (!GgTerrain::useNoise || !GngGL::hasShaderObjects())
        return false;
    BtkRefPtr<GngNoiseTexture2D> texture =
        new GngNoiseTexture2D(scene_ ? scene_->textureManager() : nullptr, 1024, GngImage::RGBA_32);
    // One octave per channel, finer and weaker towards blue; alpha is a strong fine grain.
    struct Channel
    {
        int frequency;
        double amplitude;
    };
    // Frequency times amplitude is 2 for red, green and blue (4 x 0.5, 8 x 0.25, 16 x 0.125) but
    // 20 for alpha (32 x 0.625), which is why alpha stands out as the strong grain.
    const Channel channels[4] = {{4, 0.5}, {8, 0.25}, {16, 0.125}, {32, 0.625}};
    for (int c = 0; c < 4; ++c)
        texture->addNoise(1, channels[c].frequency, channels[c].amplitude, c);
    // Repeating lets texture coordinates beyond 1 run on into the next copy of the noise instead
    // of smearing its edge texels.
    texture->setWrapS(GL_REPEAT);
    texture->setWrapT(GL_REPEAT);

    BtkRefPtr<GngShader> vertex = loadNoiseShader(directory + "/noise_vertex.glsl", GL_VERTEX_SHADER_ARB,
                                                  "Couldn't open tile noise vertex shader!", "vertex");
    if (!vertex)
        return false;
    BtkRefPtr<GngShader> fragment = loadNoiseShader(directory + "/noise_fragment.glsl", GL_FRAGMENT_SHADER_ARB,
                                                    "Couldn't open tile noise fragment shader!", "fragment");
    if (!fragment)
        return false;
    BtkRefPtr<GngProgram> program = new GngProgram();
    program->addShader(vertex.get());
    program->addShader(fragment.get());
    // The two integers are texture units: the drawing code has to bind the tile's picture to unit
    // 0 and the noise to unit 1.
    program->uniform("ColorTex").setInts({0});
    program->uniform("NoiseTex").setInts({1});
    program->uniform("TileRadius").setFloats({2000.0f}); // each area sends its own
    program->uniform("FogDensity").setFloats({0.0f});    // and the fog it is drawn in
    // A program GL refuses is not kept: the terrain then draws without noise.
    if (!program->link()) {
        logWarning() << "Tile noise program refused; the terrain is drawn without noise";
        return false;
    }
    // Both members are set together at the very end, so each early return above leaves them as
    // they were and releases the half-built objects with the local references.
    noiseTexture = texture;
    noiseProgram = program;
    logDebug() << "Tile noise program ready";
    return true;
}
