#include "support/GlTestContext.h"
#include "weather/VntAtmosphereGLPainter.h"

#include <gtest/gtest.h>

namespace {

struct GLPainter : ::testing::Test
{
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "weather_gl_painter_test";
        static char* argv[] = {name, nullptr};
        static QGuiApplication* app = new QGuiApplication(argc, argv); // lives for the process
        (void)app;
    }
    void SetUp() override
    {
        if (!gl.valid())
            GTEST_SKIP() << "no GL context";
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
    }
    GlTestContext gl;
};

TEST_F(GLPainter, FogIsExponentialSquaredAtDensity)
{
    VntAtmosphereGLPainter painter;
    painter.setFog(7.2e-5f);
    GLint mode = 0;
    GLfloat density = 0;
    glGetIntegerv(GL_FOG_MODE, &mode);
    glGetFloatv(GL_FOG_DENSITY, &density);
    EXPECT_EQ(mode, GL_EXP2);
    EXPECT_FLOAT_EQ(density, 7.2e-5f);
}

TEST_F(GLPainter, LocalShapeIsTurnedIntoEarthAxes)
{
    // At latitude 0, longitude 0 east is earth y and down is earth -x: with identity
    // matrices a strip across east and down +-0.5 fills the middle of the view, and a
    // triangle 0.7 to 0.95 up points to the right-hand edge.
    VntLocalShape shape;
    shape.strips.push_back({{0, -0.5, -0.5}, {0, -0.5, 0.5}, {0, 0.5, -0.5}, {0, 0.5, 0.5}});
    shape.triangles = {{0, -0.2, -0.7}, {0, 0.2, -0.7}, {0, 0.0, -0.95}};
    const float red[4] = {1, 0, 0, 1};
    VntAtmosphereGLPainter painter;
    painter.drawLocalShape(BtkVec3d(), 0.0, 0.0, red, shape);
    struct Case
    {
        int x, y, red;
    } cases[] = {{32, 32, 255}, {57, 32, 255}, {50, 32, 0}, {10, 32, 0}, {32, 60, 0}};
    for (const Case& c : cases) {
        const auto rgba = gl.pixel(c.x, c.y);
        EXPECT_EQ(rgba[0], c.red) << c.x << ", " << c.y;
        EXPECT_EQ(rgba[1], 0) << c.x << ", " << c.y;
    }
}

} // namespace
