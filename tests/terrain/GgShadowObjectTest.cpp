// The shadow projector of a model: planes, texture coordinates and the map's staleness.
#include "base/BtkMath.h"
#include "engine/GngIndexRender.h"
#include "engine/GngScene.h"
#include "engine/GngVertexArrayGroup.h"
#include "terrain/GgShadowObject.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// A geo node at (lat, lon) whose only child is a box of half edge `half` m around its origin.
BtkRefPtr<GgGeoGfxNode> boxModel(GngScene& scene, double lat, double lon, float half)
{
    BtkRefPtr<GgGeoGfxNode> node = new GgGeoGfxNode(&scene, 2);
    node->latitude = lat;
    node->longitude = lon;
    auto* group = new GngVertexArrayGroup(&scene);
    auto* vertices = new GngVertexArray3f();
    // The bits of i pick the sign of each axis: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is
    // (half, -half, half). Each corner lies half * sqrt(3) from the centre.
    for (int i = 0; i < 8; ++i)
        vertices->append(GngVec3d((i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half));
    group->vertices = vertices;
    auto* render = new GngIndexRender(&scene);
    auto* indices = new GngIndexArray16(GL_QUADS, 0);
    // Four indices make one quad, walked round its rim, so 3 comes before 2 in the first face. The
    // faces come in pairs: the two z sides, then y, then x.
    for (int i : {0, 1, 3, 2, 4, 5, 7, 6, 0, 1, 5, 4, 2, 3, 7, 6, 0, 2, 6, 4, 1, 3, 7, 5})
        indices->append(i);
    render->addIndexArray(indices);
    group->addChild(render);
    node->addChild(group);
    return node;
}

// The render origin is global, so a test that moves it must hold one of these first; the
// destructor puts the old value back however the test ends.
struct OriginGuard
{
    BtkVec3d saved = Btk::renderOrigin;
    ~OriginGuard() { Btk::renderOrigin = saved; }
};
} // namespace

TEST(GgShadowObject, NearAndFarPlanesFollowTheModelRadius)
{
    struct Case
    {
        float radius;
        float projectorNear;
        float mapFar;
    };
    // The rows fit near = max(0.1, radius / 2 - 1) and far = near + 2.1 * radius. Radius 10 gives
    // 4 and 4 + 21 = 25; radius 2 would give near 0 and is held at 0.1, so far is 0.1 + 4.2 = 4.3.
    const Case cases[] = {{10.0f, 4.0f, 25.0f}, {1.0f, 0.1f, 2.2f}, {2.0f, 0.1f, 4.3f}, {100.0f, 49.0f, 259.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(GgShadowObject::nearPlane(c.radius), c.projectorNear) << c.radius;
        EXPECT_FLOAT_EQ(GgShadowObject::mapFarPlane(c.radius), c.mapFar) << c.radius;
    }
}

TEST(GgShadowObject, ProjectorOfAModelLitFromAbove)
{
    OriginGuard guard;
    GngScene scene;
    // Dividing by sqrt(3) puts the box's corners exactly 10 m from its centre, which is the radius
    // expected below.
    BtkRefPtr<GgGeoGfxNode> model = boxModel(scene, 47.0, 8.0, 10.0f / std::sqrt(3.0f));
    BtkRefPtr<GgShadowObject> shadow = new GgShadowObject(model.get(), 128);
    // The vector points towards the light, and up is -z in the model's local frame.
    const float light[3] = {0, 0, -1};
    const float north[3] = {1, 0, 0};
    shadow->setLightDirection(light);
    shadow->setUpVector(north);
    model->calcPosition();
    // With the render origin on the model, the view's translation holds nothing but the eye's own
    // offset. The position must be calculated before it is read here.
    Btk::renderOrigin = BtkVec3d(model->position[0], model->position[1], model->position[2]);
    shadow->updateProjection();
    EXPECT_NEAR(shadow->modelRadius(), 10.0f, 1e-3);
    // Seen from 15 m away the 10 m sphere spans 5 to 25 m, so a near plane at 4 m cuts nothing
    // off.
    EXPECT_NEAR(shadow->camera->zNear(), 4.0f, 1e-3);
    // The projector camera keeps a far plane of its own, not the 25 m that mapFarPlane gives for
    // this radius.
    EXPECT_FLOAT_EQ(shadow->camera->zFar(), 500.0f);
    EXPECT_NEAR(shadow->camera->right(), 10.0f, 1e-3);
    EXPECT_EQ(shadow->camera->projectionType(), GngFrustum::Orthographic);
    // The projector's eye is 15 m above the model: the model's centre lies 15 m ahead.
    const GngMatrix& v = shadow->view;
    EXPECT_NEAR(v.m[14], -15.0f, 1e-2);
}

TEST(GgShadowObject, PointBelowTheModelAlongTheLightMapsToTheTextureCentre)
{
    OriginGuard guard;
    GngScene scene;
    BtkRefPtr<GgGeoGfxNode> model = boxModel(scene, 46.5, 7.5, 3.0f);
    BtkRefPtr<GgShadowObject> shadow = new GgShadowObject(model.get(), 128);
    const float light[3] = {0.3f, -0.2f, -1.0f};
    const float north[3] = {1, 0, 0};
    shadow->setLightDirection(light);
    shadow->setUpVector(north);
    model->calcPosition();
    // The origin is set off from the model on purpose: the model then lies at (-50, 0, 20) in the
    // render frame, and planes that ignored this offset would miss the centre.
    Btk::renderOrigin = BtkVec3d(model->position[0] + 50.0, model->position[1], model->position[2] - 20.0);
    shadow->updateProjection();
    shadow->updateTexGen();
    // 40 m down the light from the centre, in the render frame.
    GngMatrix frameInverse = model->localFrame;
    frameInverse.invertAffine();
    // The stored direction is used because the setter normalises it. The raw vector is about 1.063
    // long and would turn 40 m into 42.5 m.
    float l[3] = {shadow->lightDir[0], shadow->lightDir[1], shadow->lightDir[2]};
    double p[4] = {model->position[0] - Btk::renderOrigin.x, model->position[1] - Btk::renderOrigin.y,
                   model->position[2] - Btk::renderOrigin.z, 1.0};
    for (int r = 0; r < 3; ++r)
        p[r] -= 40.0 * (frameInverse.at(r, 0) * l[0] + frameInverse.at(r, 1) * l[1] + frameInverse.at(r, 2) * l[2]);
    double st[4];
    // Does by hand what eye-linear generation does: each coordinate is the point's dot product
    // with one plane, in the order s, t, r, q.
    for (int row = 0; row < 4; ++row) {
        const float* plane = shadow->texGen->planes[row];
        st[row] = plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3] * p[3];
    }
    // Division by q gives the texture position. The projection is orthographic, so every point on
    // the light's axis through the centre lands on 0.5, whatever its distance.
    EXPECT_NEAR(st[0] / st[3], 0.5, 1e-3);
    EXPECT_NEAR(st[1] / st[3], 0.5, 1e-3);
}

TEST(GgShadowObject, SameLightKeepsTheMapUpVectorAlwaysStalesIt)
{
    GngScene scene;
    BtkRefPtr<GgGeoGfxNode> model = boxModel(scene, 0, 0, 1.0f);
    BtkRefPtr<GgShadowObject> shadow = new GgShadowObject(model.get(), 64);
    EXPECT_TRUE(shadow->active);
    EXPECT_FALSE(shadow->renderOnce);
    const float light[3] = {0, 0, -2};
    shadow->setLightDirection(light);
    EXPECT_FLOAT_EQ(shadow->lightDir[2], -1.0f) << "normalised";
    // Set by hand, as no map is drawn here; each setter's effect on the flag can then be seen
    // alone.
    shadow->rendered = true;
    // Equals the stored direction only after normalising, so this also shows that the comparison
    // is made with unit vectors.
    const float same[3] = {0, 0, -1};
    shadow->setLightDirection(same);
    EXPECT_TRUE(shadow->rendered);
    const float other[3] = {0.1f, 0, -1};
    shadow->setLightDirection(other);
    EXPECT_FALSE(shadow->rendered);
    shadow->rendered = true;
    const float north[3] = {1, 0, 0};
    shadow->setUpVector(north);
    EXPECT_FALSE(shadow->rendered);
    shadow->rendered = true;
    // Even an unchanged up vector stales the map, unlike an unchanged light.
    shadow->setUpVector(north);
    EXPECT_FALSE(shadow->rendered);
}

TEST(GgShadowObject, WithoutAModelEveryStepReturns)
{
    BtkRefPtr<GgShadowObject> shadow = new GgShadowObject(nullptr, 64);
    shadow->updateProjection();
    shadow->updateTexGen();
    shadow->renderShadowMap();
    EXPECT_FALSE(shadow->rendered);
}

TEST(GgShadowObject, StateProjectsTheTextureWithEyeLinearCoordinates)
{
    BtkRefPtr<GgShadowObject> shadow = new GgShadowObject(nullptr, 64);
    const GngTexUnit& unit = shadow->state->units.at(0);
    // R and Q are generated as well as S and T, since the projective lookup divides by Q.
    for (uint32_t mode : {GL_TEXTURE_2D, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
        EXPECT_TRUE(unit.enables.count(mode)) << mode;
    // The state must hold the very objects the shadow owns, not equal copies; otherwise later
    // changes to the texture or the planes would not reach the drawing.
    EXPECT_EQ(unit.texture.get(), shadow->texture.get());
    EXPECT_EQ(unit.generation.get(), shadow->texGen.get());
    EXPECT_EQ(shadow->texGen->mode, uint32_t(GL_EYE_LINEAR));
    EXPECT_EQ(shadow->texture->wrapS, uint32_t(GL_CLAMP));
    EXPECT_EQ(shadow->texture->minFilter, uint32_t(GL_LINEAR));
}
