// The flight screen's scene set-up: the option rules of init, the scene tree and the render
// states it builds, and the scenery step's block names.
#include "FlightModuleFakes.h"

#include "base/BtkApplicationPaths.h"
#include "engine/GngBufferObject.h"
#include "engine/GngDistSortedGroup.h"
#include "engine/GngScene.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngState.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"
#include "support/GlTestContext.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "terrain/GgTerrainGroup.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// SetUp starts from default options and a temporary data directory with a help file; a test
// changes options and then calls init(), which builds a new flight with them. TearDown puts the
// globals back for the tests that follow.
class FlightInit : public testing::Test
{
protected:
    static void SetUpTestSuite() { GlTestContext::ensureApplication(); }
    void SetUp() override
    {
        ASSERT_TRUE(gl.valid());
        theOptions = VntOptions();
        theOptions.enable_sound = false;
        savedDataDir = Btk::dataDir;
        Btk::dataDir = data.path();
        data.write("help.txt", "Keys: p pauses.\n");
    }
    void TearDown() override
    {
        // The flight goes first, while the data directory, the options and the GL context it was
        // built with still stand.
        flight.reset();
        Btk::dataDir = savedDataDir;
        theOptions = VntOptions();
        GngArraySettings::useBufferObjects = false;
    }
    VntFlightModule& make()
    {
        // The new flight is built before the old one is destroyed, so a test that calls init()
        // again resets the flight first.
        flight = std::make_unique<VntFlightModule>(nullptr, &services);
        return *flight;
    }
    bool init() { return make().init(); }

    GlTestContext gl;
    TempDir data;
    std::string savedDataDir;
    FakeServices services;
    // Declared last and so destroyed first, ahead of the services it holds a pointer to.
    std::unique_ptr<VntFlightModule> flight;
};

TEST_F(FlightInit, BufferObjectsTakeTheirShareOfTheTextureBudget)
{
    struct Case
    {
        bool useVbo;
        int textureCache, terrainCache;
        // Buffer objects take 0.8 of the terrain cache: 100000000 - 24000000 leaves 76000000, and
        // a cache of 87500000 leaves exactly 30000000, the least that is accepted. Below that they
        // are switched off with a warning and the textures keep the whole cache.
        int budget;
        bool vboOn;
        int warnings;
    } cases[] = {
        {true, 100000000, 30000000, 76000000, true, 0},
        {true, 100000000, 100000000, 100000000, false, 1}, // 20000000 left: too little
        {true, 100000000, 87500000, 30000000, true, 0},    // exactly the minimum is enough
        {false, 100000000, 30000000, 100000000, false, 0},
    };
    for (const Case& c : cases) {
        LogCapture log;
        theOptions.use_vbo = c.useVbo;
        GngArraySettings::useBufferObjects = false; // off at program start
        theOptions.texture_cache_size = c.textureCache;
        theOptions.terrain_cache_size = c.terrainCache;
        ASSERT_TRUE(init());
        SCOPED_TRACE(c.terrainCache);
        EXPECT_EQ(flight->scene->textureManager()->budget, c.budget);
        EXPECT_FLOAT_EQ(flight->scene->textureManager()->fraction, 0.75f);
        EXPECT_EQ(GngArraySettings::useBufferObjects, c.vboOn);
        EXPECT_EQ(log.count("Not enough video RAM for VBO, disabling."), c.warnings);
        flight.reset();
    }
}

TEST_F(FlightInit, OnlyTcpInUpperOrLowerCaseSelectsTcp)
{
    struct Case
    {
        const char* mode;
        // 1 is TCP; "Tcp" is neither all upper nor all lower case and gives 0.
        int expected;
    } cases[] = {{"TCP", 1}, {"tcp", 1}, {"Tcp", 0}, {"UDP", 0}, {"", 0}};
    for (const Case& c : cases) {
        theOptions.use_remote_control = true;
        theOptions.remote_control_port = 7123;
        theOptions.remote_control_mode = c.mode;
        ASSERT_TRUE(init());
        EXPECT_EQ(flight->remoteControl->mode, c.expected) << c.mode;
        EXPECT_EQ(flight->remoteControl->port, 7123);
        EXPECT_TRUE(services.remote->started);
        flight.reset();
    }
    theOptions.use_remote_control = false;
    ASSERT_TRUE(init());
    EXPECT_FALSE(services.remote->started);
    // With remote control off the port option, still 7123, is not taken over and the port stays at
    // 6070.
    EXPECT_EQ(flight->remoteControl->port, 6070);
}

TEST_F(FlightInit, UdpProtocolByNameInAnyCase)
{
    struct Case
    {
        const char* name;
        // The whole name is compared without regard to case; a name that matches neither gives 0,
        // as does "sim meters" with its space.
        int protocol;
    } cases[] = {{"SimMeters", 1}, {"simmeters", 1}, {"CONDOR", 2}, {"Condor", 2}, {"binary", 0}, {"sim meters", 0}};
    for (const Case& c : cases) {
        LogCapture log;
        theOptions.use_output_udp = true;
        theOptions.output_udp_address = "127.0.0.1";
        theOptions.output_udp_port = 6061;
        theOptions.output_udp_protocol = c.name;
        ASSERT_TRUE(init());
        EXPECT_EQ(flight->outputUdp->protocol, c.protocol) << c.name;
        EXPECT_EQ(services.output->port, 6061);
        EXPECT_TRUE(log.contains("Enabling UDP output: Address = 127.0.0.1:6061, protocol = " +
                                 std::to_string(c.protocol) + ", 30 Hz"));
        flight.reset();
    }
}

TEST_F(FlightInit, UnopenableUdpOutputEndsInitBeforeTheScene)
{
    LogCapture log;
    theOptions.use_output_udp = true;
    services.outputOpens = false;
    EXPECT_FALSE(init());
    EXPECT_TRUE(log.contains("Couldn't open UDP Port for output!"));
    // init gave up before it built the terrain and world groups, so cleanup has to cope with both
    // being empty.
    EXPECT_EQ(flight->terrainGroup, nullptr);
    EXPECT_FALSE(flight->worldGroup);
    flight->cleanup(); // what the shell's failure path runs
}

TEST_F(FlightInit, SkyStacksAreHalfTheSegments)
{
    struct Case
    {
        // Integer division: 31 / 2 gives 15. The radius checked below depends on neither number.
        int segments, stacks;
    } cases[] = {{31, 15}, {64, 32}, {8, 4}};
    for (const Case& c : cases) {
        theOptions.sky_segments = c.segments;
        ASSERT_TRUE(init());
        EXPECT_EQ(flight->sky.segments, c.segments);
        EXPECT_EQ(flight->sky.stacks, c.stacks);
        EXPECT_DOUBLE_EQ(flight->sky.radius, 19000.0);
        flight.reset();
    }
}

TEST_F(FlightInit, MissingHelpFileWarnsOnceAndLeavesNoWindow)
{
    std::remove(data.file("help.txt").c_str());
    LogCapture log;
    ASSERT_TRUE(init());
    EXPECT_EQ(log.count("Failed to open help file!"), 1);
    EXPECT_FALSE(flight->helpWindow);
    EXPECT_TRUE(flight->rootWidgets.empty());
}

TEST_F(FlightInit, HelpWindowOpensAtStartOnlyWhenAsked)
{
    for (bool onStart : {true, false}) {
        theOptions.show_help_on_startup = onStart;
        ASSERT_TRUE(init());
        // The window is made in both cases; only an opened one is put among the root widgets.
        ASSERT_TRUE(flight->helpWindow);
        EXPECT_EQ(flight->helpWindow->isShown(), onStart);
        EXPECT_EQ(flight->rootWidgets.size(), onStart ? 1u : 0u);
        EXPECT_EQ(static_cast<VntNullHelpWindow*>(flight->helpWindow.get())->text, "Keys: p pauses.\n");
        flight.reset();
    }
}

TEST_F(FlightInit, NoRudderAxisCoordinatesTheRudder)
{
    // Without a rudder axis auto rudder starts on; with one it starts off.
    for (bool rudder : {false, true}) {
        services.rudderBound = rudder;
        ASSERT_TRUE(init());
        EXPECT_EQ(flight->autoRudder, !rudder);
        flight.reset();
    }
}

TEST_F(FlightInit, FlightStartsPausedWithThePromptsReady)
{
    ASSERT_TRUE(init());
    EXPECT_TRUE(flight->paused);
    // Only the pause message is queued. The quit prompt is made in advance and waits for the quit
    // key.
    EXPECT_EQ(services.hud->queued, (std::vector<std::string>{"Paused, press 'p' to continue"}));
    ASSERT_TRUE(flight->quitMessage);
    EXPECT_EQ(flight->quitMessage->text, "Really quit? [Y/N] or Restart [R]");
    EXPECT_EQ(flight->quitMessage->priority, 10);
    EXPECT_EQ(services.hud->loadingScreens, (std::vector<std::string>{"Initializing..."}));
    // Only the path is checked; SetUp writes no such file.
    EXPECT_EQ(services.hud->tipFile, data.file("totd.txt"));
    EXPECT_TRUE(services.hud->fontsLoaded);
    theOptions.show_cockpit = false;
    // show_cockpit is read during init, so a new flight is needed to see it.
    flight.reset();
    ASSERT_TRUE(init());
    EXPECT_FALSE(flight->showCockpit);
}

// The prefetch reports after every tile; the screen is drawn again only when another dot shows.
TEST_F(FlightInit, LoadingScreenIsDrawnAgainOnlyWhenAnotherProgressDotShows)
{
    FakeHud hud;
    VntProgressCallback progress(hud);
    for (float fraction : {0.0f, 0.0f, 0.05f, 0.099f, 0.1f, 0.15f, 0.35f, 0.36f, 0.999f, 1.0f, 1.0f})
        progress.progress(fraction);
    // A dot stands for a tenth: 0.05 and 0.099 still show none, 0.1 shows one, 0.15 no more, 0.35
    // three, 0.999 nine and 1.0 ten. Equal counts are skipped, the repeated 0.0 and 1.0 too.
    EXPECT_EQ(hud.progresses, (std::vector<float>{0.0f, 0.1f, 0.35f, 0.999f, 1.0f}));
    // The first report always draws, whatever it says.
    FakeHud late;
    VntProgressCallback fromHalfway(late);
    fromHalfway.progress(0.5f);
    fromHalfway.progress(0.55f);
    EXPECT_EQ(late.progresses, (std::vector<float>{0.5f}));
}

// ---- the scene tree

std::string modes(const std::set<uint32_t>& set)
{
    // Modes missing from this table come out as their numbers, so an unexpected one still shows up
    // in the compared text.
    static const std::pair<uint32_t, const char*> names[] = {
        {GL_CULL_FACE, "cull"}, {GL_DEPTH_TEST, "depth"}, {GL_LIGHTING, "light"}, {GL_FOG, "fog"},
        {GL_BLEND, "blend"},    {GL_LINE_SMOOTH, "smooth"}, {GL_TEXTURE_2D, "tex2d"}};
    std::string text;
    // The set runs in ascending order of the GL values, which fixes the order of the words: depth
    // comes before blend, and light before fog.
    for (uint32_t mode : set) {
        std::string name = std::to_string(mode);
        for (const auto& n : names)
            if (n.first == mode)
                name = n.second;
        text += (text.empty() ? "" : ",") + name;
    }
    return text;
}

std::string stateText(GngState* state)
{
    // A node without a state prints nothing after its name, while an empty state prints " {on ;
    // off }".
    if (!state)
        return "";
    std::ostringstream out;
    out << " {on " << modes(state->enables) << "; off " << modes(state->disables);
    // Only texture unit 0 is written out; a state that sets no unit leaves the part out.
    if (!state->units.empty())
        out << "; tex0 on " << modes(state->units[0].enables) << " off " << modes(state->units[0].disables);
    // Blend functions and colours are the only attributes printed; any other kind is passed over
    // and cannot make the comparison fail.
    for (const auto& attribute : state->attributes) {
        if (auto* blend = dynamic_cast<GngBlendFunc*>(attribute.second.get()))
            out << "; blend " << blend->source << "/" << blend->destination;
        if (auto* colour = dynamic_cast<GngColorAttribute*>(attribute.second.get()))
            out << "; colour " << colour->colour[0] << " " << colour->colour[1] << " " << colour->colour[2] << " "
                << colour->colour[3];
    }
    out << "}";
    return out.str();
}

void dumpNode(GngNode* node, int depth, std::ostringstream& out)
{
    // One line per node, two spaces deeper per level. Hidden nodes are marked, and their children
    // are still visited.
    out << std::string(size_t(depth) * 2, ' ') << node->name() << (node->hidden ? " (hidden)" : "")
        << stateText(node->state()) << "\n";
    if (auto* group = dynamic_cast<GngGroup*>(node)) {
        // The terrain, the clouds and the sky keep their insides to themselves.
        if (node->name() == "Terrain" || dynamic_cast<GngDistSortedGroup*>(node))
            return;
        for (size_t i = 0; i < group->childCount(); ++i)
            dumpNode(group->child(i), depth + 1, out);
    }
}

std::string dumpScene(GngScene* scene)
{
    std::ostringstream out;
    dumpNode(scene->root.get(), 0, out);
    return out.str();
}

TEST_F(FlightInit, SceneTreeAndRenderStatesAfterInit)
{
    theOptions.terrain_textures = true;
    theOptions.use_fog = true;
    theOptions.lens_flare = true;
    theOptions.sky_segments = 4; // a dome of two layers
    ASSERT_TRUE(init());
    // Blend factors 770/771: source alpha, one minus source alpha.
    const std::string expected = R"(Root
  Cockpit objects {on depth; off }
  World objects
    Surface oriented objects
      Sky dome xform
        Sky Dome {on cull; off light,fog,depth; tex0 on  off tex2d}
          Sky Dome Top
          Sky Dome Layer 1
          Sky Dome Layer 2
        Sun {on depth,blend; off light,fog; tex0 on tex2d off ; colour 1 1 1 1; blend 1/771}
      Sun light
      Geocentric objects
        Terrain {on cull,fog,depth; off light; tex0 on tex2d off ; colour 1 1 1 1}
        Aircraft group {on depth; off }
        Cumulus Clouds xform
          (Sorted Group)
        Atmosphere (hidden) {on depth,blend; off light,fog; tex0 on  off tex2d; colour 1 0 0 1; blend 770/771}
        Task marks (hidden)
        Ribbons (hidden) {on smooth,depth,blend; off light; tex0 on  off tex2d; blend 770/771}
        Labels (hidden) {on blend; off cull,light,depth; tex0 on  off tex2d; blend 770/771}
      Lens flare (hidden) {on blend; off light,depth; tex0 on tex2d off ; blend 1/769}
)";
    EXPECT_EQ(dumpScene(flight->scene), expected);

    // Terrain textures and fog off go into the state's disabled modes instead.
    flight.reset();
    theOptions.terrain_textures = false;
    theOptions.use_fog = false;
    theOptions.lens_flare = false;
    ASSERT_TRUE(init());
    // The leading space comes from stateText. Compared with the tree above, fog and tex2d have
    // moved from on to off.
    EXPECT_EQ(stateText(flight->terrainState.get()), " {on cull,depth; off light,fog; tex0 on  off tex2d; colour 1 1 1 1}");
    // With the option off the node is not made at all, whereas above it exists and is hidden.
    EXPECT_FALSE(flight->lensFlare);
}

} // namespace
