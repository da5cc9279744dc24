/*
 * Loads the winch model under a node with a local frame and copies the cable's exit point from the
 * options. If terrain shadows are on, it also hands a shadow of itself to the flight's terrain
 * group. A failed load returns before either, leaving cablePosition at zero.
 */
#include "aircraft/VntWinchVisual.h"

#include "aircraft/VntFlightContext.h"
#include "base/BtkApplicationPaths.h"
#include "engine/GngNativeIO.h"
#include "navdata/VntOptions.h"
#include "terrain/GgShadowObject.h"
#include "terrain/GgTerrainGroup.h"

#include <cmath>
#include <cstdio>

VntWinchVisual::VntWinchVisual(GngScene* scene) : GgGeoGfxNode(scene, LocalFrameMode) {}

VntWinchVisual::~VntWinchVisual() = default;

bool VntWinchVisual::initialize(const std::string& name, VntFlightContext* flight)
{
    GngNativeIO reader;
    BtkRefPtr<GngGroup> model = reader.read(scene(), Btk::dataDir + "/models/" + name, Btk::dataDir + "/textures/", nullptr);
    if (!model) {
        std::fprintf(stderr, "couldn't load winch visual model!\n");
        return false;
    }
    addChild(model.get());
    const VntOptions& options = flight->getOptions();
    for (int i = 0; i < 3; ++i)
        cablePosition[i] = options.winch_cable_pos[i];
    if (options.terrain_shadows) {
        BtkRefPtr<GgShadowObject> shadow = new GgShadowObject(this, options.default_shadow_res);
        float sun[3] = {flight->sunDirection[0], flight->sunDirection[1], flight->sunDirection[2]};
        const float length = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
        // A zero sun vector is passed on as it is, since scaling it would divide by zero.
        if (length > 0.0f)
            for (float& c : sun)
                c /= length;
        // In a north-east-down frame negative z points up.
        static const float down[3] = {0.0f, 0.0f, -1.0f};
        shadow->setLightDirection(sun);
        shadow->setUpVector(down);
        shadow->renderOnce = true;
        // Without a terrain group the shadow is registered nowhere and goes away with its
        // reference at the end of this block.
        if (flight->terrainGroup)
            flight->terrainGroup->addShadowObject(shadow.get());
    }
    return true;
}
