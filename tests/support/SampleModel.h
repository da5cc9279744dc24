// A small model that uses every kind of sharing GNG2 has (one state on two nodes, one
// texture in two states, a node under two parents, vertex and index arrays in two
// drawables) with a level-of-detail group, keyframe and linear animations, a shader
// program and meshes:
// for model-file tests and the fuzz corpus.
#pragma once

#include "engine/GngIndexRender.h"
#include "engine/GngLODGroup.h"
#include "engine/GngMaterialAttribute.h"
#include "engine/GngObjectIO.h"
#include "engine/GngProgram.h"
#include "engine/GngLinearControl.h"
#include "engine/GngQuaternionAnim.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngState.h"
#include "engine/GngTextureManager.h"
#include "engine/GngTransform.h"
#include "engine/GngTranslateAnim.h"
#include "engine/GngVertexArrayGroup.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace SampleModel {

// A program as a model file holds one, read from its record so that nothing compiles:
// two embedded shaders and one float uniform.
inline BtkRefPtr<GngProgram> makeProgram()
{
    GngObjectIO record;
    record.writeU8(1);
    record.writeU16(2);
    record.writeU32(GL_VERTEX_SHADER_ARB);
    record.writeString("glow.vert");
    record.writeString("void main() { gl_Position = ftransform(); }");
    record.writeU32(GL_FRAGMENT_SHADER_ARB);
    record.writeString("glow.frag");
    record.writeString("uniform float strength; void main() { gl_FragColor = vec4(strength); }");
    record.writeU16(1);
    record.writeU32(2);
    record.writeString("strength");
    record.writeU16(1);
    record.writeF32(0.5f);
    GngObjectIO in(record.bytes());
    BtkRefPtr<GngProgram> program = new GngProgram();
    program->read(in);
    return program;
}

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
    painted->setAttribute(makeProgram().get());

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

    // Two meshes share their positions; two index renders share one index array, the
    // second under the blended state.
    BtkRefPtr<GngVertexArray3f> positions = new GngVertexArray3f(0);
    BtkRefPtr<GngNormalArray3f> normals = new GngNormalArray3f(0);
    BtkRefPtr<GngColorArray4ub> colours = new GngColorArray4ub(0);
    BtkRefPtr<GngTexCoordArray2f> coords = new GngTexCoordArray2f(0);
    const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, -0.5}};
    for (const auto& c : corners) {
        positions->append({c[0], c[1], c[2]});
        normals->append({0, 0, -1});
        colours->append(GngVec4f(1.0f, float(c[0]), float(c[1]), 1.0f));
        coords->append({c[0], c[1], 0});
    }
    BtkRefPtr<GngIndexArray16> quad = new GngIndexArray16(GL_TRIANGLES, 0);
    for (int i : {0, 1, 2, 0, 2, 3})
        quad->append(i);
    BtkRefPtr<GngIndexArray32> outline = new GngIndexArray32(GL_LINE_LOOP, 0);
    for (int i : {0, 1, 2, 3})
        outline->append(i);

    BtkRefPtr<GngVertexArrayGroup> hull = new GngVertexArrayGroup(nullptr);
    hull->setName("hull");
    hull->vertices = positions;
    hull->normals = normals;
    hull->colours = colours;
    hull->texCoords = {nullptr, coords}; // unit 0 off, unit 1 textured
    BtkRefPtr<GngIndexRender> skinRender = new GngIndexRender(nullptr);
    skinRender->setName("skin");
    skinRender->setState(painted.get());
    skinRender->addIndexArray(quad.get());
    skinRender->addIndexArray(outline.get());
    BtkRefPtr<GngIndexRender> glassRender = new GngIndexRender(nullptr);
    glassRender->setName("glazing");
    glassRender->setState(glass.get());
    glassRender->addIndexArray(quad.get());
    glassRender->transparent = true; // as the reader sets it for a blended state
    hull->addChild(skinRender.get());
    hull->addChild(glassRender.get());
    wing->addChild(hull.get());

    BtkRefPtr<GngVertexArrayGroup> mirror = new GngVertexArrayGroup(nullptr);
    mirror->setName("mirror");
    mirror->vertices = positions;
    mirror->addChild(skinRender.get());
    fine->addChild(mirror.get());
    return root;
}

} // namespace SampleModel
