// The area's side of its forest: creation at initialisation, the forest kinds of the
// finished requests, and the forest pass after the tiles.
#include "terrain/GgTerrain.h"

#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "engine/GngGL.h"
#include "terrain/GgDataReader.h"
#include "terrain/GgForestGen.h"
#include "terrain/GgTreeTile.h"


void GgTerrain::initForest()
{
    if (!useForest)
        return;
    // The trees need the instancing program and its matrix rows on units 1 to 3.
    if (!GngGL::hasVertexProgram()) {
        logWarning() << "Disabling forest rendering (Missing ARB_vertex_program)";
        useForest = false;
        return;
    }
    if (GngGL::maxTextureUnits() < 4) {
        logWarning() << "Disabling forest rendering (# texture units = " << GngGL::maxTextureUnits() << ")";
        useForest = false;
        return;
    }
    std::string path = dataDir + "/forest/forest.cfg";
    if (!Btk::fileExists(path))
        return;
    auto candidate = std::make_unique<GgForestGen>(this);
    // A forest that cannot be used is not kept: its tiles then ask for no trees.
    if (!candidate->init(scene()))
        return;
    forest = std::move(candidate);
    if (reader)
        reader->forestGenerator = forest.get();
    logDebug() << "Forest file: " << path << " - initialized";
}

void GgTerrain::applyForestRequest(GgDataRequest* request)
{
    GgForestGen::applyRequest(request);
}

void GgTerrain::drawTrees(GngCamera* camera, const GngMatrix& modelview)
{
    if (!forest)
        return;
    if (drawForest)
        forest->draw(camera, modelview);
    else
        forest->drawList.clear(); // the tiles collect every frame; nothing may pile up
}
