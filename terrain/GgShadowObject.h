// The shadow of one model on the terrain: the model seen from the light through an
// orthographic projector, drawn as a dark half-transparent silhouette into a square
// texture (a frame-buffer texture when allowed and available, else a copy of the window's
// lower left corner), and projected onto the tiles below through eye-linear texture
// coordinates. Light direction and up vector are in the model's north-east-down axes.
#pragma once

#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"
#include "engine/GngCamera.h"
#include "engine/GngMatrix.h"
#include "engine/GngState.h"
#include "engine/GngTexture.h"
#include "engine/GngTextureGen.h"
#include "terrain/GgGeoGfxNode.h"

#include <cstdint>

class GgShadowObject : public BtkObject
{
public:
    GgShadowObject(GgGeoGfxNode* model, int32_t textureSize);
    ~GgShadowObject() override;

    // Same direction again: nothing; otherwise stored, normalised and the map stale.
    void setLightDirection(const float direction[3]);
    void setUpVector(const float vector[3]);

    // The projector's view and projection for the model's current place.
    void updateProjection();
    // Eye-linear planes that map the projector's square of 2r onto the texture.
    void updateTexGen();
    // Draws the silhouette into the shadow texture.
    void renderShadowMap();
    // The tiles' second pass state, applied while the modelview is the plain view.
    void applyState();

    // The projector's near plane for a model of radius r (m), and the map camera's far.
    static float nearPlane(float radius);
    static float mapFarPlane(float radius);
    float modelRadius();

    BtkRefPtr<GgGeoGfxNode> model;
    BtkRefPtr<GngTexture> texture;
    BtkRefPtr<GngTextureGen> texGen;
    BtkRefPtr<GngState> state;
    BtkRefPtr<GngCamera> camera;
    float lightDir[3] = {0, 0, 0};
    float up[3] = {0, 0, 0};
    GngMatrix texGenMatrix;
    GngMatrix view;
    int32_t textureSize;
    bool rendered = false;
    bool active = true;
    bool renderOnce = false;
    bool usesFbo = false;
};
