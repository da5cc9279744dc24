#include "navdata/VntAirspace.h"
#include "navdata/VntAirspaceGLPainter.h"

#include "engine/GngSimpleAttributes.h"
#include "engine/GngStateManager.h"

#include "support/TempDir.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

struct Pixel
{
    int r, g, b;
};

Pixel pixelAt(int x, int y)
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Pixel{rgba[0], rgba[1], rgba[2]};
}

} // namespace

// A control zone (filled red) and a class C polygon (green outline) drawn with GL into a
// 64 x 64 frame buffer whose pixels span 1 degree of longitude and latitude.
TEST(AirspaceGLPainter, DrawsFilledZoneAndOutline)
{
    // Kept to the end of the process so that the GL driver stays loaded for the leak check.
    static int argc = 1;
    static char name[] = "navdata_airspace_gl_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    ASSERT_TRUE(context.create());
    ASSERT_TRUE(context.makeCurrent(&surface));
    QOpenGLFramebufferObject fbo(64, 64);
    ASSERT_TRUE(fbo.bind());

    TempDir dir;
    BtkRefPtr<VntAirspace> airspace = new VntAirspace;
    ASSERT_TRUE(airspace->readOpenAir(dir.write("a.txt", "AC CTR\nV X=47:30:00N 008:30:00E\nDC 6\n"
                                                         "AC C\nDP 47:05:00N 008:05:00E\nDP 47:05:00N 008:55:00E\n"
                                                         "DP 47:55:00N 008:55:00E\nDP 47:55:00N 008:05:00E\n"
                                                         "AC G\nDP 47:00:00N 008:00:00E\nDP 47:00:00N 008:10:00E\n"
                                                         "DP 47:10:00N 008:00:00E\n")));
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(8.0, 9.0, 47.0, 48.0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    airspace->draw();
    glFinish();

    Pixel centre = pixelAt(32, 32);
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.g, 0);
    // The polygon's edge 5 arc minutes inside the frame: x = 64 * 5 / 60 = 5.3 px.
    bool outline = false;
    for (int x = 4; x <= 7; ++x) {
        Pixel p = pixelAt(x, 32);
        outline = outline || (p.g > 100 && p.r == 0);
    }
    EXPECT_TRUE(outline);
    // Class G is not drawn: the corner stays clear.
    Pixel corner = pixelAt(1, 1);
    EXPECT_EQ(corner.r + corner.g + corner.b, 0);

    // With a state manager the colours go through it, so its record ends on the last one
    // drawn (the class C outline) and the picture is the same.
    {
        GngStateManager manager;
        GngStateManager::makeCurrent(&manager);
        manager.setColor(GngVec4f(0, 0, 1, 1));
        glClear(GL_COLOR_BUFFER_BIT);
        airspace->draw();
        glFinish();
        auto found = manager.state().attributes.find(GngColorAttribute::typeId());
        ASSERT_NE(found, manager.state().attributes.end());
        const GngVec4f& recorded = static_cast<GngColorAttribute*>(found->second.get())->colour;
        EXPECT_FLOAT_EQ(recorded.v[0], 0);
        EXPECT_FLOAT_EQ(recorded.v[1], 0.5f);
        EXPECT_FLOAT_EQ(recorded.v[2], 0);
        EXPECT_EQ(pixelAt(32, 32).r, 255);
        GngStateManager::makeCurrent(nullptr);
    }
    fbo.release();
    context.doneCurrent();
}
