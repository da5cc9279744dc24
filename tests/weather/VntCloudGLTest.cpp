// Cumulus clouds drawn by Mesa: particles near, impostors far and their upkeep, the
// group's placement of a cloud, and a picture of one cloud in the build tree.
#include "base/BtkApplicationPaths.h"
#include "engine/GngCamera.h"
#include "engine/GngFBOTexture2.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngNormalArray.h"
#include "engine/GngScene.h"
#include "engine/GngStateManager.h"
#include "engine/GngTexture2D.h"
#include "weather/VntCloud.h"
#include "weather/VntCloudGroup.h"
#include "weather/VntCloudQuads.h"

// Qt last, as in the other GL tests.
#include "support/GlTestContext.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// In bytes about 64, 115 and 204. Red is the lowest, so it separates white cloud from sky best.
constexpr float skyBlue[4] = {0.25f, 0.45f, 0.8f, 1.0f};

// Sets up a GL context, a scene with its state manager made current, and a cloud group reading its
// sprites from the build tree. A test makes a cloud, aims a camera, calls updateImpostor() and
// then drawCloud(), the order a frame uses: the impostor has to be rendered before the draw that
// shows it. Results are read back as pixels or as recorded GL calls.
class CloudGL : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!gl.valid())
            GTEST_SKIP() << "no GL context";
        GngGL::initExtensions();
        GngStateManager::makeCurrent(scene.stateManager());
        savedDataDir = Btk::dataDir;
        // Must be set before init(), which loads the sprite atlas from this folder and fails
        // without it.
        Btk::dataDir = std::string(VT_BINARY_DIR) + "/data";
        group = new VntCloudGroup(&scene);
        group->sunDirection = BtkVec3f(0.4f, 0.3f, -0.85f).normalized();
        // The atmosphere sets the fog; GL's own (density 1) would turn a far impostor black.
        group->settings.useFog = false;
        ASSERT_TRUE(group->init(BtkVec3d(6378000.0, 0, 0)));
    }
    void TearDown() override
    {
        Btk::dataDir = savedDataDir;
        GngStateManager::makeCurrent(nullptr);
    }

    // A cloud of a model, not placed: drawn in its own frame.
    VntCloud* makeCloud(size_t model)
    {
        // The fixture keeps the transform, and the transform holds the cloud as its child, so the
        // plain pointer returned stays valid until the test ends.
        BtkRefPtr<GngTransform> transform = new GngTransform(&scene);
        transforms.push_back(transform);
        return group->addCloud(model, 0, 0, 0, transform.get());
    }

    // A camera at the eye (cloud frame, m) looking at a point at the cloud's mid height,
    // with a 128 x 128 view unless told otherwise.
    void aim(GngCamera& camera, const BtkVec3f& eye, float targetHeight, int width = 128, int height = 128)
    {
        camera.setPerspective(40.0f, float(width) / float(height), 1.0f, 40000.0f);
        camera.setViewport(0, 0, width, height);
        // The cloud's frame has z pointing down. A height above the base is therefore a negative
        // z, and the up vector is (0, 0, -1).
        camera.lookAt(BtkVec3f(eye.x, eye.y, eye.z), BtkVec3f(0, 0, -targetHeight), BtkVec3f(0, 0, -1));
    }

    // Clears to sky, applies the camera and the states a cloud is drawn with, draws it.
    void drawCloud(VntCloud& cloud, GngCamera& camera)
    {
        GngStateManager* manager = scene.stateManager();
        GngGLCalls::clearColor(skyBlue[0], skyBlue[1], skyBlue[2], skyBlue[3]);
        GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        camera.apply();
        // Stands in for the scene traversal: the group's state goes on first, then the cloud's, so
        // that the cloud's settings win where both set the same thing. The pop brings back the
        // state before, so one drawing doesn't affect the next.
        manager->pushState();
        manager->apply(*group->state());
        manager->apply(*cloud.state());
        cloud.draw(&camera, camera.view);
        manager->popState();
    }

    // How far the pixel is from the sky, summed over red, green and blue (0..765).
    int skyDistance(int x, int y) const
    {
        // A white pixel, for example, gives 191 + 140 + 51 = 382. The tests' thresholds of 30 and
        // 60 ignore rounding and the faintest edges of a cloud.
        const std::array<uint8_t, 4> p = gl.pixel(x, y);
        int sum = 0;
        for (int c = 0; c < 3; ++c)
            sum += std::abs(int(p[size_t(c)]) - int(std::lround(skyBlue[c] * 255.0f)));
        return sum;
    }

    // Declared first and so destroyed last: the scene, the group and the clouds release their GL
    // objects while the context still exists.
    GlTestContext gl{128, 128};
    GngScene scene;
    BtkRefPtr<VntCloudGroup> group;
    std::vector<BtkRefPtr<GngTransform>> transforms;
    std::string savedDataDir;
};

// Eye position in the cloud's frame, with height in metres above the base. Bearing 0 puts the eye
// on the negative x axis: around(1000, 0, 200) is (-1000, 0, -200). At bearing 90 it is on the
// negative y axis.
BtkVec3f around(float distance, float bearingDegrees, float height)
{
    const float a = bearingDegrees * float(M_PI) / 180.0f;
    return {-distance * std::cos(a), -distance * std::sin(a), -height};
}

} // namespace

// Goes through both ways of drawing with one cloud and one camera. The call counts tell them
// apart: particles go out in a single glDrawArrays, while the impostor and the veil are each a
// glBegin quad.
TEST_F(CloudGL, DrawsParticlesNearAndItsImpostorFar)
{
    VntCloud* cloud = makeCloud(0);
    ASSERT_NE(cloud, nullptr);
    ASSERT_GT(cloud->particles.size(), 50u);
    const float radius = float(cloud->getBound().radius);
    ASSERT_GT(radius, 150.0f);
    ASSERT_LT(radius, 400.0f);
    const float middle = (cloud->bottom + cloud->top) / 2.0f;
    GngCamera camera;

    aim(camera, around(1.3f * radius, 0, middle), middle); // outside the cloud: no veil
    GngGLRecorder near;
    near.start();
    // Close up no impostor is made, and the map must stay empty, which is checked below.
    EXPECT_FALSE(cloud->updateImpostor(&camera, camera.view));
    drawCloud(*cloud, camera);
    near.stop();
    EXPECT_EQ(near.count("glDrawArrays", GL_QUADS), 1) << "all particles in one call";
    EXPECT_EQ(near.count("glBegin", GL_QUADS), 0) << "no impostor, no veil";
    EXPECT_GT(skyDistance(64, 64), 60) << "the cloud covers the middle of the view";
    EXPECT_TRUE(cloud->impostors().empty());

    aim(camera, around(5000, 0, middle), middle);
    EXPECT_TRUE(cloud->updateImpostor(&camera, camera.view));
    // Impostors are kept per camera, keyed by its address, because each camera sees the cloud from
    // its own direction.
    const VntCloudImpostor& impostor = cloud->impostors().at(&camera);
    ASSERT_TRUE(impostor.texture);
    EXPECT_NE(dynamic_cast<GngFBOTexture2*>(impostor.texture.get()), nullptr);
    // The picture is sized to enclose the bounding sphere, give or take 5 percent.
    EXPECT_NEAR(impostor.halfSize, radius, radius * 0.05f);
    GngGLRecorder far;
    far.start();
    drawCloud(*cloud, camera);
    far.stop();
    EXPECT_EQ(far.count("glDrawArrays", GL_QUADS), 0);
    EXPECT_EQ(far.count("glBegin", GL_QUADS), 1) << "one textured quad";
    EXPECT_GT(skyDistance(64, 64), 60) << "the impostor shows the cloud";
    EXPECT_GT(int(gl.pixel(64, 64)[0]), 150) << "white, as its particles are";
    // The impostor's texels outside the cloud have to be transparent, or a square would show
    // against the sky.
    EXPECT_LT(skyDistance(4, 4), 8) << "and nothing of it far from its centre";
}

TEST_F(CloudGL, ParticlesFaceTheEyeOneByOneOnlyWithinTwiceTheRadius)
{
    group->settings.impostorDistance = 100000.0; // particles at every distance here
    VntCloud* cloud = makeCloud(2);
    const float r = float(cloud->getBound().radius);
    const float middle = (cloud->bottom + cloud->top) / 2.0f;
    GngCamera camera;
    // A particle's viewDirection is filled in only when it is turned to the eye by itself;
    // otherwise it keeps zero length. Counting the non-zero ones shows which path the draw took.
    auto turned = [cloud] {
        size_t n = 0;
        for (const VntCloudParticle& p : cloud->particles)
            n += p.viewDirection.length() > 0.5f;
        return n;
    };
    // The eye level with the cloud's origin, so that its distance is the horizontal one.
    aim(camera, around(2.0f * r + 1.0f, 0, 0), middle);
    drawCloud(*cloud, camera);
    EXPECT_EQ(turned(), 0u) << "one shared basis";
    aim(camera, around(2.0f * r - 1.0f, 0, 0), middle);
    drawCloud(*cloud, camera);
    EXPECT_GT(turned(), cloud->particles.size() / 2) << "each drawn particle keeps its own direction";
}

// Draws the same view twice, from particles and from the impostor, and compares the number of
// covered pixels and their centre. Only the impostor distance changes in between, so any
// difference comes from the impostor.
TEST_F(CloudGL, ImpostorLooksLikeTheParticlesItReplaces)
{
    VntCloud* cloud = makeCloud(3);
    const float middle = (cloud->bottom + cloud->top) / 2.0f;
    GngCamera camera;
    aim(camera, around(3000, 20, 100), middle);
    // Centroid (pixels) and count of the pixels the cloud covers.
    auto covered = [this](float& x, float& y) {
        int n = 0;
        x = y = 0;
        for (int py = 0; py < 128; ++py)
            for (int px = 0; px < 128; ++px)
                if (skyDistance(px, py) > 60) {
                    ++n;
                    x += float(px);
                    y += float(py);
                }
        // The divisor is at least 1, so a view without any cloud gives a centre of 0, 0 and not a
        // division by zero.
        x /= float(std::max(n, 1));
        y /= float(std::max(n, 1));
        return n;
    };
    // The eye is about 3000 m away: a limit of 10000 m keeps it on particles, the 500 m set
    // further down brings in the impostor.
    group->settings.impostorDistance = 10000.0;
    drawCloud(*cloud, camera);
    float particleX, particleY;
    const int particlePixels = covered(particleX, particleY);
    ASSERT_GT(particlePixels, 400);

    group->settings.impostorDistance = 500.0;
    ASSERT_TRUE(cloud->updateImpostor(&camera, camera.view));
    drawCloud(*cloud, camera);
    float impostorX, impostorY;
    const int impostorPixels = covered(impostorX, impostorY);
    EXPECT_NEAR(impostorPixels, particlePixels, particlePixels * 0.2);
    EXPECT_NEAR(impostorX, particleX, 2.0f);
    EXPECT_NEAR(impostorY, particleY, 2.0f) << "not upside down";
}

// The quad covers only the part of the impostor that holds drawn texels: the picture is the
// one the whole quad draws, for every model, from the side and from below and above.
TEST_F(CloudGL, CroppedImpostorDrawsWhatTheWholeQuadDraws)
{
    struct Case
    {
        size_t model;
        float distance, bearing, height; // m, degrees, m above the cloud's base
    } cases[] = {{0, 2000, 0, 100}, {1, 3000, 40, -600}, {2, 4000, 200, 1500}, {3, 6000, 300, 300},
                 {4, 9000, 90, 2500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        VntCloud* cloud = makeCloud(c.model);
        const float middle = (cloud->bottom + cloud->top) / 2.0f;
        GngCamera camera;
        aim(camera, around(c.distance, c.bearing, c.height), middle);
        ASSERT_TRUE(cloud->updateImpostor(&camera, camera.view));
        // The accessor is read-only, but the test has to widen the crop by hand to get the
        // uncropped picture for comparison.
        VntCloudImpostor& impostor = const_cast<VntCloudImpostor&>(cloud->impostors().at(&camera));
        // The crop holds left, bottom, right and top as fractions of the texture, so the product
        // is the share of the quad that is drawn. The lower bound catches a crop that has
        // collapsed, the upper one a crop that saves next to nothing.
        const float area = (impostor.crop[2] - impostor.crop[0]) * (impostor.crop[3] - impostor.crop[1]);
        EXPECT_GT(area, 0.05f);
        EXPECT_LT(area, 0.7f) << "a cloud is flatter than its bounding sphere";
        drawCloud(*cloud, camera);
        const QImage cropped = gl.grabFrame();
        const float crop[4] = {impostor.crop[0], impostor.crop[1], impostor.crop[2], impostor.crop[3]};
        impostor.crop[0] = impostor.crop[1] = 0;
        impostor.crop[2] = impostor.crop[3] = 1;
        drawCloud(*cloud, camera);
        const QImage whole = gl.grabFrame();
        // Restored from the copy so that the impostor is left as the cloud made it.
        std::copy(crop, crop + 4, impostor.crop);
        int differing = 0, largest = 0, cloudPixels = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const QRgb a = cropped.pixel(x, y), b = whole.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
                differing += d > 0;
                largest = std::max(largest, d);
                // Reads the frame still in the buffer, which is the whole quad's, as that was
                // drawn last.
                cloudPixels += skyDistance(x, y) > 30;
            }
        ASSERT_GT(cloudPixels, 20);
        // Texture coordinates interpolated over a smaller quad round differently.
        EXPECT_LE(largest, 1);
        // One pixel in twenty may differ, by a single step at most. The assertion of more than 20
        // cloud pixels keeps this allowance from rounding down to zero.
        EXPECT_LE(differing, cloudPixels / 20);
    }
}

// An impostor is reused until the view has turned more than about 15 degrees from the one it was
// rendered for.
TEST_F(CloudGL, ImpostorKeptAt14DegreesRenderedAgainAt16)
{
    VntCloud* cloud = makeCloud(1);
    ASSERT_NE(cloud, nullptr);
    const float middle = (cloud->bottom + cloud->top) / 2.0f;
    GngCamera camera;
    struct Case
    {
        float bearing; // degrees from the first view
        bool rendered;
    };
    // The order matters, as each case starts from what the last left. -14 is 28 degrees from the
    // view before it but only 14 from the rendered one at 0, so the impostor is kept. 16 renders
    // again and becomes the new reference; 29 is then only 13 away.
    const Case cases[] = {{0, true}, {0, false}, {14, false}, {-14, false}, {16, true}, {29, false}};
    for (const Case& c : cases) {
        aim(camera, around(6000, c.bearing, middle), middle);
        EXPECT_EQ(cloud->updateImpostor(&camera, camera.view), c.rendered) << c.bearing;
    }
    cloud->setOpacity(0.7f); // any change of opacity renders again
    EXPECT_TRUE(cloud->updateImpostor(&camera, camera.view));
}

TEST_F(CloudGL, ImpostorLevelFollowsTheProjectedSize)
{
    // Radius 400 m on a 1920 x 1080 view.
    BtkRefPtr<VntCloud> cloud = new VntCloud(&scene, group.get());
    // The cloud is built by hand, not by the group, so it has to be given its state and colour
    // table here. One particle of radius 50 m placed 350 m from the origin makes the bounding
    // radius 350 + 50 = 400 m.
    cloud->setState(group->particleState());
    cloud->colorTable = group->models()[0]->colorTable;
    cloud->addParticle(VntCloudParticle(BtkVec3f(0, 0, -350), 50, 4));
    ASSERT_FLOAT_EQ(float(cloud->getBound().radius), 400.0f);
    GngCamera camera;
    struct Case
    {
        float distance;
        bool rendered;
        int level, textureSize;
    };
    // The bearing stays the same, so only the size can cause a new rendering. Doubling the
    // distance once halves the size on the screen, and the impostor is kept at level 8. Doubling
    // it again leaves a quarter, two levels down, and it is rendered at level 6 with a smaller
    // texture.
    const Case cases[] = {{4000, true, 8, 128}, {8000, false, 8, 128}, {16000, true, 6, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        aim(camera, around(c.distance, 30, 0), 0, 1920, 1080);
        EXPECT_EQ(cloud->updateImpostor(&camera, camera.view), c.rendered);
        const VntCloudImpostor& impostor = cloud->impostors().at(&camera);
        EXPECT_EQ(impostor.level, c.level);
        EXPECT_EQ(impostor.texture->width, c.textureSize);
    }
}

TEST_F(CloudGL, ImpostorBeginsJustBeyondTheImpostorDistance)
{
    VntCloud* cloud = makeCloud(1);
    const float r = float(cloud->getBound().radius);
    // The limit is measured to the cloud's origin and includes its radius, so a large cloud
    // changes over further away than a small one.
    const float limit = float(group->settings.impostorDistance) + r;
    GngCamera camera;
    struct Case
    {
        float distance;
        bool impostor;
    };
    // A centimetre either side: the eye's distance comes out of single-precision matrices.
    const Case cases[] = {{limit - 0.01f, false}, {limit + 0.01f, true}};
    for (const Case& c : cases) {
        aim(camera, BtkVec3f(-c.distance, 0, 0), 0);
        // updateImpostor() and draw() must agree on the limit. If they differed, a cloud between
        // the two would have neither particles nor an impostor to show.
        EXPECT_EQ(cloud->updateImpostor(&camera, camera.view), c.impostor) << c.distance;
        GngGLRecorder recorder;
        recorder.start();
        drawCloud(*cloud, camera);
        recorder.stop();
        EXPECT_EQ(recorder.count("glDrawArrays", GL_QUADS), c.impostor ? 0 : 1) << c.distance;
        EXPECT_EQ(recorder.count("glBegin", GL_QUADS), c.impostor ? 1 : 0) << c.distance;
    }
}

TEST_F(CloudGL, MultisamplingIsOffWhileACloudIsDrawn)
{
    // The switching is asked for only with a multisampled surface, so the setting has to claim
    // one, although the test's context need not be.
    group->settings.surfaceSamples = 4;
    VntCloud* cloud = makeCloud(0);
    GngCamera camera;
    aim(camera, around(400, 0, 200), 200);
    GngGLRecorder recorder;
    recorder.start();
    drawCloud(*cloud, camera);
    recorder.stop();
    EXPECT_EQ(recorder.count("glDisable", GL_MULTISAMPLE), 1);
    EXPECT_EQ(recorder.count("glEnable", GL_MULTISAMPLE), 1);
    // Gives the place of the first matching call, or the number of calls if there is none. A
    // missing disable or draw therefore fails the order checks below; a missing enable is caught
    // by the counts above.
    auto indexOf = [&recorder](const char* name, int64_t argument) {
        const std::vector<GngGLCall>& calls = recorder.calls();
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].name == name && calls[i].args[0] == argument)
                return i;
        return calls.size();
    };
    const size_t off = indexOf("glDisable", GL_MULTISAMPLE), draw = indexOf("glDrawArrays", GL_QUADS);
    EXPECT_LT(off, draw);
    EXPECT_LT(draw, indexOf("glEnable", GL_MULTISAMPLE));
}

TEST_F(CloudGL, ZeroOpacityDrawsAndRendersNothing)
{
    VntCloud* cloud = makeCloud(0);
    cloud->setOpacity(0.0f);
    GngCamera camera;
    // One distance in the range of the particles and one in that of the impostors, so that both
    // paths are shown to stop early.
    for (float distance : {300.0f, 5000.0f}) {
        aim(camera, around(distance, 0, 200), 200);
        GngGLRecorder recorder;
        recorder.start();
        EXPECT_FALSE(cloud->updateImpostor(&camera, camera.view));
        // Drawn directly and not through drawCloud(), whose clearing and state changes would be
        // recorded and spoil the total of zero.
        cloud->draw(&camera, camera.view);
        recorder.stop();
        EXPECT_EQ(recorder.total(), 0) << distance << "\n" << recorder.listing();
    }
}

TEST_F(CloudGL, ImpostorFadesOutOverOneRadiusBeforeTheClippingDistance)
{
    group->settings.clippingDistance = 10000.0;
    VntCloud* cloud = makeCloud(2);
    const float r = float(cloud->getBound().radius);
    GngCamera camera;
    // The fade begins here, one radius before the limit. Rendered at this distance, the impostor
    // is then reused for the nearer look at the fade below.
    aim(camera, around(10000.0f - r, 0, 0), 0);
    ASSERT_TRUE(cloud->updateImpostor(&camera, camera.view));
    aim(camera, around(10000.0f - r / 2.0f, 0, 0), 0);
    drawCloud(*cloud, camera);
    // Opacity falls linearly as (limit - distance) / radius: half a radius before the limit leaves
    // 0.5.
    EXPECT_NEAR(cloud->colour()->colour[3], 0.5f, 1e-3);
    // At the limit itself the opacity is already zero, so neither a rendering nor a quad may
    // happen there or beyond.
    for (float distance : {10000.0f, 10000.0f + r}) {
        aim(camera, around(distance, 0, 0), 0);
        GngGLRecorder recorder;
        recorder.start();
        EXPECT_FALSE(cloud->updateImpostor(&camera, camera.view)) << "beyond the limit nothing is rendered";
        drawCloud(*cloud, camera);
        recorder.stop();
        EXPECT_EQ(recorder.count("glBegin", GL_QUADS), 0) << distance;
    }
}

TEST_F(CloudGL, ImpostorCopiedFromTheFrameBufferWithoutFrameBufferObjects)
{
    // Makes the cloud render into the frame buffer and copy the result to an ordinary texture. The
    // type and the GL name are checked, as a texture object without a name would hold no picture.
    group->settings.useFbo = false;
    VntCloud* cloud = makeCloud(0);
    const float middle = (cloud->bottom + cloud->top) / 2.0f;
    GngCamera camera;
    aim(camera, around(5000, 0, middle), middle);
    ASSERT_TRUE(cloud->updateImpostor(&camera, camera.view));
    const VntCloudImpostor& impostor = cloud->impostors().at(&camera);
    ASSERT_NE(dynamic_cast<GngTexture2D*>(impostor.texture.get()), nullptr);
    EXPECT_NE(impostor.texture->glName, 0u);
    drawCloud(*cloud, camera);
    EXPECT_GT(skyDistance(64, 64), 60);
}

// With the eye inside, particles alone leave gaps, so one more quad is laid over the view.
TEST_F(CloudGL, InsideTheCloudAGreyVeilCoversTheView)
{
    VntCloud* cloud = makeCloud(3);
    const float middle = (cloud->bottom + cloud->top) / 2.0f;
    GngCamera camera;
    aim(camera, BtkVec3f(-20, 0, -middle), middle);
    GngGLRecorder recorder;
    recorder.start();
    drawCloud(*cloud, camera);
    recorder.stop();
    // At this distance there is no impostor, so the only glBegin quad is the veil.
    EXPECT_EQ(recorder.count("glBegin", GL_QUADS), 1);
    // Pixels along the bottom row region, left, middle and right, where the veil must reach too.
    // Red has to exceed 63 + 40 = 103.
    for (int x : {2, 64, 125}) {
        const std::array<uint8_t, 4> p = gl.pixel(x, 2);
        EXPECT_GT(int(p[0]), int(skyBlue[0] * 255.0f) + 40) << "greyer than the sky at " << x;
    }
}

TEST_F(CloudGL, GroupPlacesACloudInTheLocalFrameOfItsPoint)
{
    // Replaces the fixture's group by one with an origin in general position, so that a mix-up of
    // axes shows in the matrix.
    group = new VntCloudGroup(&scene);
    const BtkVec3d origin(4300000.0, 800000.0, 4600000.0);
    ASSERT_TRUE(group->init(origin));
    VntCloudHandle handle;
    ASSERT_TRUE(group->createCumulus(320.0, 47.1, 10.2, 1800.0, handle));
    ASSERT_TRUE(handle.cloud && handle.holder && handle.data);
    EXPECT_EQ(group->childCount(), 1u);
    // The group wraps each cloud in a transform of its own: the group's child is the transform,
    // and the cloud is its only drawable below.
    auto* transform = static_cast<GngTransform*>(group->child(0));
    auto* cloud = static_cast<VntCloud*>(transform->child(0));
    EXPECT_EQ(static_cast<VntCloudData*>(cloud), handle.data);
    EXPECT_EQ(cloud->name(), "VT_CLOUD_CUMULUS");
    EXPECT_EQ(cloud->state(), group->particleState());
    // Radius 320 m takes the model of 350 m.
    EXPECT_EQ(cloud->colorTable.keys, group->models()[2]->colorTable.keys);
    // The expected place is on a sphere of radius 6378000 m plus the altitude, relative to the
    // group's origin. In z that is 6379800 * sin(47.1 deg) - 4600000, about 73 km.
    const double lat = 47.1 * M_PI / 180.0, lon = 10.2 * M_PI / 180.0, r = 6378000.0 + 1800.0;
    const GngMatrix& m = transform->matrix;
    // The matrix is stored by columns: elements 12 to 14 are the translation, 8 to 10 the third
    // axis and 0 to 2 the first.
    EXPECT_NEAR(m[12], r * std::cos(lat) * std::cos(lon) - origin.x, 0.5);
    EXPECT_NEAR(m[14], r * std::sin(lat) - origin.z, 0.5);
    // Third column, the local down axis, points to the earth's centre.
    EXPECT_NEAR(m[8], -std::cos(lat) * std::cos(lon), 1e-6);
    EXPECT_NEAR(m[10], -std::sin(lat), 1e-6);
    // First column, north.
    EXPECT_NEAR(m[2], std::cos(lat), 1e-6);
    // The holder is the key for removal; the transform goes with its cloud, leaving the group
    // empty.
    group->removeCloud(handle.holder.get());
    EXPECT_EQ(group->childCount(), 0u);
}

TEST_F(CloudGL, MissingSpriteAtlasFailsTheGroup)
{
    Btk::dataDir = "/nonexistent-vt-data";
    BtkRefPtr<VntCloudGroup> empty = new VntCloudGroup(&scene);
    testing::internal::CaptureStderr();
    // A missing atlas must be reported and make init() return false. The group stays usable in so
    // far as asking it for a cloud returns null.
    EXPECT_FALSE(empty->init(BtkVec3d()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("couldn't open cumulus texture!"), std::string::npos);
    BtkRefPtr<GngTransform> transform = new GngTransform(&scene);
    EXPECT_EQ(empty->addCumulus(300, 47, 10, 1800, transform.get()), nullptr) << "no cloud without init";
}

// Uses its own 256 x 256 context instead of the fixture's, so it repeats the set-up and has to
// restore the data folder and the current state manager itself at the end.
TEST(CloudPicture, OneCumulusIsSavedAsAPicture)
{
    GlTestContext gl(256, 256);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    GngGL::initExtensions();
    GngScene scene;
    GngStateManager::makeCurrent(scene.stateManager());
    const std::string savedDataDir = Btk::dataDir;
    Btk::dataDir = std::string(VT_BINARY_DIR) + "/data";
    BtkRefPtr<VntCloudGroup> group = new VntCloudGroup(&scene);
    group->sunDirection = BtkVec3f(0.5f, -0.4f, -0.77f).normalized();
    group->settings.useFog = false;
    ASSERT_TRUE(group->init(BtkVec3d(6378000.0, 0, 0)));
    BtkRefPtr<GngTransform> transform = new GngTransform(&scene);
    VntCloud* cloud = group->addCloud(3, 0, 0, 0, transform.get());
    ASSERT_NE(cloud, nullptr);
    GngCamera camera;
    camera.setPerspective(45.0f, 1.0f, 1.0f, 40000.0f);
    camera.setViewport(0, 0, 256, 256);
    // The eye is about 2230 m from the cloud's origin and, with z pointing down, 200 m below its
    // base, looking up at a point 450 m above it.
    camera.lookAt(BtkVec3f(-2200, 300, 200), BtkVec3f(0, 0, -450), BtkVec3f(0, 0, -1));
    // Drawn and saved from its particles (impostor distance beyond the eye), then as its
    // impostor, side by side in the build tree.
    auto render = [&](const char* name) {
        GngGLCalls::clearColor(0.35f, 0.55f, 0.85f, 1.0f);
        GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        camera.apply();
        GngStateManager* manager = scene.stateManager();
        manager->pushState();
        manager->apply(*group->state());
        manager->apply(*cloud->state());
        cloud->draw(&camera, camera.view);
        manager->popState();
        QImage image(256, 256, QImage::Format_RGBA8888);
        // All drawing has to be finished before the pixels are read.
        glFinish();
        glReadPixels(0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        // GL returns the bottom row first while the image expects the top one, so it is flipped
        // before saving.
        const QImage picture = image.mirrored(false, true);
        EXPECT_TRUE(picture.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/" + name)));
        int cloudPixels = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                cloudPixels += qRed(picture.pixel(x, y)) > 150;
        return cloudPixels;
    };
    group->settings.impostorDistance = 5000.0;
    const int particles = render("weather_cumulus_cloud.png");
    // Of the 65536 pixels the cloud has to cover more than 3276 and fewer than 49152: neither an
    // empty picture nor one filled with white passes.
    EXPECT_GT(particles, 256 * 256 / 20) << "a white cloud fills part of the sky";
    EXPECT_LT(particles, 256 * 256 * 3 / 4);
    // Now the eye is beyond the limit. The impostor must be made before rendering, as draw() only
    // shows what updateImpostor() has left.
    group->settings.impostorDistance = 500.0;
    ASSERT_TRUE(cloud->updateImpostor(&camera, camera.view));
    const int impostor = render("weather_cumulus_impostor.png");
    EXPECT_NEAR(impostor, particles, particles / 5);
    Btk::dataDir = savedDataDir;
    GngStateManager::makeCurrent(nullptr);
}

// A normal array an earlier drawable left on would be read for every particle vertex, past
// its own end: the particles switch it off before they draw.
TEST_F(CloudGL, ParticlesDrawWithoutANormalArrayLeftOnBefore)
{
    GngStateManager* manager = scene.stateManager();
    // Three normals against the 32 vertices of eight quads. Without a buffer the array lies in
    // client memory, where a read past the end could crash.
    BtkRefPtr<GngNormalArray3f> normals = new GngNormalArray3f(3);
    normals->useBuffer = false;
    manager->setNormalArray(normals.get());
    VntCloudQuads quads;
    for (int i = 0; i < 8; ++i)
        quads.add(VntCloudQuad{});
    GngGLRecorder recorder;
    recorder.start();
    quads.draw();
    recorder.stop();
    // The array was switched on before recording began, so the replay of the calls has to start
    // from on.
    bool normalsOn = true, drawn = false;
    for (const GngGLCall& call : recorder.calls()) {
        if (call.name == "glDisableClientState" && call.args[0] == GL_NORMAL_ARRAY)
            normalsOn = false;
        if (call.name == "glEnableClientState" && call.args[0] == GL_NORMAL_ARRAY)
            normalsOn = true;
        if (call.name == "glDrawArrays") {
            drawn = true;
            EXPECT_FALSE(normalsOn) << recorder.listing();
        }
    }
    // Without this the test would also pass if nothing were drawn at all.
    EXPECT_TRUE(drawn);
    // Switched off so that the state manager does not go on using the array after the test has
    // released it.
    manager->setNormalArray(nullptr);
}
