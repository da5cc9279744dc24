// The panel force arrows: what they draw, their bounds, and how the aero model drives them.
#include "FlightTestSupport.h"
#include "base/BtkApplicationPaths.h"
#include "engine/GngGLCalls.h"
#include "engine/GngScene.h"
#include "engine/GngStateManager.h"
#include "flight/VntForceVisual.h"
#include "flight/VntPmAeroModel.h"
#include "flight/VntPmWingPanel.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Vertex
{
    double x, y, z;
};

// The vertices of the recorded glVertex3d calls (recorded in thousandths).
std::vector<Vertex> vertices(const GngGLRecorder& recorder)
{
    std::vector<Vertex> out;
    for (const GngGLCall& call : recorder.calls())
        if (call.name == "glVertex3d")
            out.push_back({call.args[0] / 1000.0, call.args[1] / 1000.0, call.args[2] / 1000.0});
    return out;
}

} // namespace

TEST(ForceVisual, ForceUpwardsDrawsWhiteAndBlueLinesOneMetreUp)
{
    GngScene scene;
    BtkRefPtr<VntForceVisual> arrow = new VntForceVisual(&scene);
    // z points down, so -1000 N is an upward force. Arrows are drawn at 1 m per 1000 N.
    arrow->update({1.0, 2.0, 0.5}, {0.0, 0.0, -1000.0});
    GngGLRecorder recorder(false);
    recorder.start();
    arrow->draw(nullptr, GngMatrix());
    recorder.stop();
    EXPECT_EQ(recorder.count("glBegin", GL_LINES), 4);
    EXPECT_EQ(recorder.count("glEnd"), 4);
    const std::vector<Vertex> v = vertices(recorder);
    // Each line gives two vertices, its start at 2i and its end at 2i + 1. Lines of zero length
    // are drawn too, so the count stays at 8 whatever the force.
    ASSERT_EQ(v.size(), 8u);
    struct Expected
    {
        const char* line;
        double dx, dy, dz;
    };
    const Expected expected[] = {{"white", 0, 0, -1}, {"red", 0, 0, 0}, {"green", 0, 0, 0}, {"blue", 0, 0, -1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[2 * i].x, 1.0, 1e-3) << expected[i].line;
        EXPECT_NEAR(v[2 * i].z, 0.5, 1e-3) << expected[i].line;
        EXPECT_NEAR(v[2 * i + 1].x - v[2 * i].x, expected[i].dx, 1e-3) << expected[i].line;
        EXPECT_NEAR(v[2 * i + 1].y - v[2 * i].y, expected[i].dy, 1e-3) << expected[i].line;
        EXPECT_NEAR(v[2 * i + 1].z - v[2 * i].z, expected[i].dz, 1e-3) << expected[i].line;
    }
}

TEST(ForceVisual, HiddenGroupEmptiesTheBoundAndHiddenArrowKeepsItsValues)
{
    GngScene scene;
    BtkRefPtr<GngGroup> group = new GngGroup(&scene);
    BtkRefPtr<VntForceVisual> arrow = new VntForceVisual(&scene);
    group->addChild(arrow.get());
    arrow->update({0.0, 0.0, 0.0}, {3000.0, 0.0, 4000.0});
    // A 3-4-5 triangle: 5000 N makes an arrow 5 m long, and the bound has to reach its tip.
    EXPECT_NEAR(arrow->getBound().radius, 5.0, 1e-5);
    // The two kinds of hiding differ. Under a hidden group the arrow still takes new values but
    // reports an empty bound; when it is hidden itself, update() changes nothing, so the anchor
    // stays at 1 and not 9.
    group->hidden = true;
    arrow->update({1.0, 0.0, 0.0}, {300.0, 0.0, 400.0}); // still stored
    EXPECT_EQ(arrow->getBound().radius, 0.0f);
    EXPECT_EQ(arrow->anchor[0], 1.0f);
    arrow->hidden = true;
    arrow->update({9.0, 0.0, 0.0}, {0.0, 0.0, 0.0});
    EXPECT_EQ(arrow->anchor[0], 1.0f);
}

TEST(ForceVisual, AeroModelMakesOneArrowPerPanelAndMovesThem)
{
    TempDir dir;
    // The profile named in aero.dat is looked up below the data directory, so this has to be set
    // before the model is initialized.
    Btk::dataDir = dir.path();
    dir.write("airfoils/flat.polar", "set {\n  p = [ -10 -1.0 0.02 0 ]\n  p = [ 10 1.0 0.02 0 ]\n}\n");
    const std::string path = dir.write(
        "aero.dat", "airfoil {\n  name = flat\n  profile = flat\n  k = 1\n  aspectratio = 10\n}\n"
                    "wingpanel {\n  airfoil = flat\n  area = 4\n  position = [ 0 3 0 ]\n}\n"
                    "wingpanel {\n  airfoil = flat\n  area = 4\n  position = [ 0 -3 0 ]\n}\n");
    FakeAircraft aircraft;
    VntPmAeroModel model;
    ASSERT_TRUE(model.initialize(path, &aircraft));
    GngScene scene;
    // The first call creates the arrows and later calls return the same group. It has to come
    // before compute(), which moves only arrows that already exist.
    GngNode* group = model.visual(&scene);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(model.visual(&scene), group);
    ASSERT_EQ(model.forceVisuals.size(), 2u);
    // The downward 2 m/s gives an angle of attack of about 3.8 degrees, so the panels carry a load
    // and the comparison is not one of zeros.
    aircraft.setBodyVelocity({30.0, 0.0, 2.0});
    model.compute(0.02, &aircraft, nullptr);
    for (size_t i = 0; i < 2; ++i) {
        // The panels sit at y = 3 and y = -3, so a mix-up between arrows and panels would show
        // here.
        EXPECT_EQ(model.forceVisuals[i]->anchor[1], static_cast<float>(model.panels[i]->position.y));
        // Half of the 4 m^2 area is 2, so a panel force of 1000 N is stored as 500.
        EXPECT_NEAR(model.forceVisuals[i]->vector[2], model.panels[i]->force.z / 2.0, 1e-3); // per half area
    }
}
