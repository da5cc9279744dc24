// A small model that uses every kind of sharing GNG2 has (one state on two nodes, one
// texture in two states, a node under two parents) with a level-of-detail group and
// keyframe and linear animations: for model-file tests and the fuzz corpus.
#pragma once

#include "engine/GngLODGroup.h"
#include "engine/GngMaterialAttribute.h"
#include "engine/GngLinearControl.h"
#include "engine/GngQuaternionAnim.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngState.h"
#include "engine/GngTextureManager.h"
#include "engine/GngTransform.h"
#include "engine/GngTranslateAnim.h"

#include <GL/gl.h>

namespace SampleModel {

inline BtkRefPtr<GngGroup> make(GngTextureManager& textures)
{
    BtkRefPtr<GngGroup> root = new GngGroup(nullptr);
    root->setName("model");

    BtkRefPtr<GngState> painted = new GngState();
    painted->enable(GL_LIGHTING);
    painted->disable(GL_BLEND);
    painted->setDiffuse(1, GngVec4f(0.2f, 0.4f, 0.6f, 1.0f));
    GngTexture2D* skin = textures.getTexture("tex/skin.png", 0);
    painted->setTexture(skin, 0);
    painted->setTextureModeOn(GL_TEXTURE_2D, 0);

    BtkRefPtr<GngState> glass = new GngState();
    glass->enable(GL_BLEND);
    glass->setAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    glass->setTexture(skin, 1);
    glass->setColor(GngVec4f(1.0f, 1.0f, 1.0f, 0.5f));
    glass->setAttribute(new GngAlphaFunc(GL_GREATER, 0.1f));
    glass->setAttribute(new GngDepthMask(0));
    glass->setShininess(4, 32.0f);
    BtkRefPtr<GngTextureEnv> decal = new GngTextureEnv(GL_COMBINE);
    decal->addParameter(GL_COMBINE_RGB, GL_MODULATE);
    glass->getTexUnit(0).environment = decal;
    glass->getTexUnit(0).generation = new GngTextureGen();
    glass->setReflection(30, 2);

    GngMatrix m;
    m.makeRotation(0.1, 0.2, 0.3);
    m.at(0, 3) = 4.0f;
    m.kind |= 4;
    BtkRefPtr<GngTransform> wing = new GngTransform(nullptr, m);
    wing->setName("wing");
    wing->setState(painted.get());
    root->addChild(wing.get());

    BtkRefPtr<GngLODGroup> lod = new GngLODGroup(nullptr);
    lod->setName("detail");
    BtkRefPtr<GngGroup> fine = new GngGroup(nullptr);
    fine->setName("fine");
    fine->setState(painted.get());
    BtkRefPtr<GngGroup> coarse = new GngGroup(nullptr);
    coarse->setName("coarse");
    coarse->setState(glass.get());
    lod->addChild(coarse.get());
    lod->addChild(fine.get());
    lod->setMinimum(coarse.get(), 0.5);
    root->addChild(lod.get());

    BtkRefPtr<GngQuaternionAnim> canopy = new GngQuaternionAnim(nullptr);
    canopy->setName("canopy");
    canopy->offset[1] = 0.25;
    canopy->addKey(0, {0, 0, 0, 1});
    canopy->addKey(2, {0, 0, 0.70710678, 0.70710678});
    canopy->reverse = true;
    canopy->setPhase(0);
    root->addChild(canopy.get());
    // The same node twice: the second is a back-reference.
    canopy->addChild(fine.get());

    BtkRefPtr<GngLinearControl> aileron = new GngLinearControl(nullptr, GngLinearControl::Rotation);
    aileron->setName("aileron");
    aileron->axis[1] = 1;
    aileron->pivot[0] = 2;
    aileron->rangeStart = -0.3;
    aileron->rangeEnd = 0.4;
    aileron->setPhase(0); // as the reader leaves it
    root->addChild(aileron.get());

    BtkRefPtr<GngTranslateAnim> gear = new GngTranslateAnim(nullptr);
    gear->setName("gear");
    gear->addKey(0, {0, 0, 0});
    gear->addKey(1, {0, 0, -0.5});
    gear->setPhase(0);
    aileron->addChild(gear.get());
    return root;
}

} // namespace SampleModel
