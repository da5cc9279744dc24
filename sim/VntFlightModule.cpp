// Before any Qt header: the terrain level header uses a word Qt defines as a macro.
#include "terrain/GgLevel.h"

#include "sim/VntFlightModule.h"

#include "aircraft/VntAerotowLaunch.h"
#include "aircraft/VntAircraft.h"
#include "aircraft/VntParticleSystem.h"
#include "aircraft/VntTowRope.h"
#include "aircraft/VntWinch.h"
#include "aircraft/VntWinchLaunch.h"
#include "aircraft/VntWinchVisual.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkCalendar.h"
#include "base/BtkLogger.h"
#include "base/BtkMutex.h"
#include "base/BtkThread.h"
#include "engine/GngBufferObject.h"
#include "engine/GngCamera.h"
#include "engine/GngCubeMap.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngImageIO.h"
#include "engine/GngLensFlare.h"
#include "engine/GngLightSource.h"
#include "engine/GngScene.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngState.h"
#include "engine/GngTexture2D.h"
#include "navdata/VntAirspace.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "navdata/VntTask.h"
#include "net/protocol/VntNetSession.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightHud.h"
#include "sim/VntFlightServices.h"
#include "sim/VntFlightWidget.h"
#include "sim/VntHeadTracker.h"
#include "sim/VntJoystickInput.h"
#include "sim/VntMultiplayerClient.h"
#include "sim/VntPanelDisplay.h"
#include "sim/VntRemoteControlListener.h"
#include "sim/VntSimGlobals.h"
#include "sim/VntSoundEnvironment.h"
#include "sim/VntTaskMarksNode.h"
#include "sim/VntTelemetryOutput.h"
#include "sim/VntTrackingClient.h"
#include "terrain/GgForestGen.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTerrainSurface.h"
#include "terrain/GgTexture.h"
#include "terrain/GgTinTile.h"
#include "terrain/VntSun.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntCloudGroup.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int minimumVboBudget = 30000000; // bytes
constexpr double skyRadius = 19000.0;      // m
} // namespace

void VntProgressCallback::progress(float fraction)
{
    // The prefetch reports after every tile, thousands of times; the screen only changes
    // when another of its ten dots appears, so a call that adds none draws nothing.
    const int dots = fraction >= 0 ? int(fraction * 10) : -1;
    if (drawn_ && dots == shownDots_)
        return;
    drawn_ = true;
    shownDots_ = dots;
    hud_.drawLoadingScreen(1.0f, fraction, nullptr);
    GngGLCalls::flush();
}

BtkRefPtr<VntInstrumentPanelBase> VntSimFlightContext::createInstrumentPanel(GngScene* loaderScene)
{
    return flight_.services.createInstrumentPanel(loaderScene);
}

VntAircraftSoundBase* VntSimFlightContext::createSound()
{
    return flight_.services.createAircraftSound();
}

VntHudMessages& VntSimFlightContext::hud()
{
    return *flight_.hud;
}

void VntSimFlightContext::setTimeScale(double factor)
{
    flight_.setTimeScale(factor);
}

void VntSimFlightContext::requestExit()
{
    flight_.requestExit();
}

// The displays, devices and links come from services, so that member must be declared ahead of
// them: members are initialised in declaration order, whatever the order of this list. The scene,
// the camera and the groups wait for init.
VntFlightModule::VntFlightModule(VntApplication* owner, VntFlightServices* flightServices)
    : VntScreen(owner), services(flightServices ? *flightServices : VntFlightServices::current()),
      hud(services.createHud()), panelDisplay(services.createPanelDisplay()),
      trackIR(services.createHeadTracker(theOptions.head_tracker_port)), joystick(services.createJoystick()),
      soundEnv(services.createSoundEnvironment()), moviePath(Btk::dataDir + "/movies/"),
      outputUdp(services.createTelemetryOutput()), remoteControl(services.createRemoteControl()),
      client(services.createClient()), multiplayer(services.createMultiplayerSession(*this))
{
    cycleIterator = aircraftList.end();
    padlockTarget = aircraftList.end();
    remoteControl->mode = 0;
    remoteControl->port = 6070;
    timeScale = 1.0;
    GgTerrain::texturesOn = true;
    flightContext.options = &theOptions;
}

// Tears down in order of dependence: cleanup first, because it saves the flight logs of the
// aircraft still listed, then the aircraft, then the scene's nodes, and the scene last. It also
// runs for a module that was never initialised, so many members may be null here.
VntFlightModule::~VntFlightModule()
{
    cleanup();
    // Nothing else frees the listed aircraft at exit: the flight's end is theirs too. They
    // leave before the scene their visuals live in.
    AircraftList owned;
    // Emptied before the first delete, so code run from an aircraft's destructor finds no deleted
    // neighbours in the list.
    owned.swap(aircraftList);
    viewAircraft = nullptr;
    playerAircraft = nullptr;
    towplane = nullptr;
    // Copies the cleared pointers into flightContext, so the aircraft deleted below are no longer
    // named there as player or viewed aircraft.
    updateFlightContext();
    for (VntAircraft* aircraft : owned)
        delete aircraft;
    delete aerotowLaunch;
    aerotowLaunch = nullptr;
    delete winchLaunch;
    winchLaunch = nullptr;
    remoteLaunches.clear();
    winchVisual = nullptr;
    winch = nullptr;
    towRope = nullptr;
    rootWidgets.clear();
    menuBarWidget = nullptr;
    helpWindow = nullptr;
    chatWindow = nullptr;
    quitMessage = nullptr;
    pausedMessage = nullptr;
    cloudGroup = nullptr;
    terrainSurface.reset();
    terrainGroup = nullptr;
    airspace = nullptr;
    atmosphere = nullptr;
    ribbons = nullptr;
    labels = nullptr;
    forceVectors = nullptr;
    envMap = nullptr;
    taskGfx = nullptr;
    terrainState = nullptr;
    blendFunc = nullptr;
    lensFlare = nullptr;
    sun = nullptr;
    light = nullptr;
    aircraftGroup = nullptr;
    worldGroup = nullptr;
    cockpitGroup = nullptr;
    skyDomeXform = nullptr;
    cloudXform = nullptr;
    surfaceGroup = nullptr;
    geocentricGroup = nullptr;
    camera = nullptr;
    sky.domeGroup = nullptr;
    sky.vertices = nullptr;
    sky.colors = nullptr;
    // The state manager belongs to the scene; left current, it would dangle after the delete. A
    // scene that was never made is null, and delete does nothing with it.
    if (scene && GngStateManager::current() == scene->stateManager())
        GngStateManager::makeCurrent(nullptr);
    delete scene;
    scene = nullptr;
}

void VntFlightModule::activate()
{
    simClock.resume();
}

void VntFlightModule::resize(int w, int h)
{
    VntScreen::resize(w, h);
    if (camera && h > 0) {
        camera->setViewport(0, 0, w, h);
        // The horizontal angle is the vertical one times the aspect ratio: 1920 by 1080 with
        // fov_angle 45 gives 80. The h > 0 test above prevents a division by zero, and the camera
        // test covers a resize before init.
        camera->setFieldOfView(float(double(w) / h * theOptions.fov_angle), float(theOptions.fov_angle));
    }
    hud->setSize(w, h);
    overviewCamera.setViewport(w, h);
    // The window offsets are scaled by the pixel ratio: at 2 the chat window's home is y = 200.
    // setupWindows uses the same positions, so the two must change together.
    const double ratio = application ? application->devicePixelRatio() : 1.0;
    if (chatWindow)
        chatWindow->setHome(w * 0.5, 100.0 * ratio);
    if (helpWindow)
        helpWindow->setHome(w * 0.5, h * 0.5);
}

void VntFlightModule::menuBar()
{
    menuBarWidget = services.createMenuBar(this);
    if (menuBarWidget)
        rootWidgets.push_back(menuBarWidget);
}

// Needs a current GL context and builds in a fixed order: scene and state manager, camera, loading
// screen, devices, sky, terrain, weather, groups. linkSceneTree then hangs up what the earlier
// steps made, so a new node has to exist by then. Only an output port that cannot be opened
// returns false; a failed head tracker, sound, joystick or help file is logged and the flight goes
// on.
bool VntFlightModule::init()
{
    logDebug() << "Init scene graph";
    scene = new GngScene();
    scene->stateManager()->makeCurrent();
    setupBufferBudget();
    logGlStrings();

    camera = new GngCamera();
    blendFunc = new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    spotCamera.distance = theOptions.cam_zoom_dist;
    spotCamera.applyDistance();
    insideCamera.fieldOfView = theOptions.fov_angle;
    insideCamera.setOrientation(theOptions.cam_ctr_horiz, theOptions.cam_ctr_vert);
    hud->loadFonts(theOptions);
    GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setupPromptsAndLoadingScreen();

    // Made again now that options.dat is read: the screen itself is built before it.
    trackIR = services.createHeadTracker(theOptions.head_tracker_port);
    if (theOptions.use_trackir)
        logInfo() << (trackIR->init(windowHandle()) ? "TrackIR support enabled" : "TrackIR support disabled");
    if (!setupOutputs())
        return false;
    setupSound();
    setupJoystick();
    setupSky();
    setupEnvironmentMap();
    setupTerrainGroup();

    cloudGroup = new VntCloudGroup(scene);
    atmosphere = new VntAtmosphere(scene, terrainGroup, cloudGroup.get());
    atmosphere->hidden = !showThermals;
    VntParticleTexture::create(scene->textureManager(), 32, 32);
    buildGroups();
    if (theOptions.lens_flare) {
        lensFlare = createLensFlare();
        lensFlare->hidden = true;
    }
    linkSceneTree();
    // Made with 0 seconds, so this prompt stays up until it is removed.
    if (messagesEnabled)
        hud->queueMessage(pausedMessage.get());
    showCockpit = theOptions.show_cockpit;
    setupWindows();
    menuBar();
    frameTimer.start();
    // Runs after the build, so the context carries the finished scene, atmosphere and terrain
    // instead of nulls.
    updateFlightContext();
    return true;
}

// Buffer objects take their memory from the texture budget; too little left turns them off.
void VntFlightModule::setupBufferBudget()
{
    // With a texture cache of 128000000 and a terrain cache of 64000000, buffers take 51200000 and
    // textures keep 76800000. With a terrain cache of 128000000 only 25600000 would be left, below
    // minimumVboBudget, so buffer objects go off and textures get the full 128000000 back.
    int budget = theOptions.texture_cache_size;
    if (theOptions.use_vbo) {
        GngArraySettings::useBufferObjects = true;
        budget += int(theOptions.terrain_cache_size * -0.8);
        logDebug() << "VBO Setup: texture mem = " << budget;
        if (budget < minimumVboBudget) {
            logWarning() << "Not enough video RAM for VBO, disabling.";
            GngArraySettings::useBufferObjects = false;
            budget = theOptions.texture_cache_size;
        }
    }
    GngTextureManager* textures = scene->textureManager();
    BtkScopedLock lock(textures->lock);
    textures->budget = budget;
    textures->fraction = 0.75f;
}

void VntFlightModule::logGlStrings()
{
    const std::pair<const char*, GLenum> strings[] = {{"OpenGL vendor string: ", GL_VENDOR},
                                                      {"OpenGL renderer string: ", GL_RENDERER},
                                                      {"OpenGL version string: ", GL_VERSION},
                                                      {"OpenGL extensions: ", GL_EXTENSIONS}};
    for (const auto& entry : strings) {
        // OpenGL returns null for a name it rejects; the log then gets an empty string instead of
        // a null pointer.
        const char* text = GngGLCalls::getString(entry.second);
        logInfo() << entry.first << (text ? text : "");
    }
}

// Creates both prompts but queues neither: the objects are kept so that they can be queued and
// removed by pointer again and again. The tip is chosen before the loading screen is drawn, so the
// first picture can already show it.
void VntFlightModule::setupPromptsAndLoadingScreen()
{
    quitMessage = hud->createMessage("Really quit? [Y/N] or Restart [R]", 0.0, 10);
    hud->showTipOfTheDay(Btk::dataDir + "/totd.txt");
    hud->drawLoadingScreen(1.0f, -1.0f, "Initializing...");
    GngGLCalls::flush();
    pausedMessage = hud->createMessage("Paused, press 'p' to continue", 0.0, 10);
}

// UDP output and remote control; false only when the output cannot be opened.
bool VntFlightModule::setupOutputs()
{
    if (theOptions.use_output_udp) {
        if (!outputUdp->open(theOptions.output_udp_address, theOptions.output_udp_port)) {
            logError() << "Couldn't open UDP Port for output!";
            return false;
        }
        // Case does not matter here, so "Condor" selects 2; an unknown or empty name falls back to
        // 0.
        const std::string& name = theOptions.output_udp_protocol;
        if (QString::fromStdString(name).compare("simmeters", Qt::CaseInsensitive) == 0)
            outputUdp->protocol = 1;
        else if (QString::fromStdString(name).compare("condor", Qt::CaseInsensitive) == 0)
            outputUdp->protocol = 2;
        else
            outputUdp->protocol = 0;
        logInfo() << "Enabling UDP output: Address = " << theOptions.output_udp_address << ":"
                  << theOptions.output_udp_port << ", protocol = " << outputUdp->protocol << ", "
                  << theOptions.output_udp_rate << " Hz";
    }
    if (theOptions.use_remote_control) {
        remoteControl->port = theOptions.remote_control_port;
        const std::string& mode = theOptions.remote_control_mode;
        // Two exact spellings select TCP; another, such as "Tcp", gives UDP. Mode and port have to
        // be set before start is called.
        remoteControl->mode = mode == "TCP" || mode == "tcp" ? 1 : 0;
        remoteControl->start();
    }
    return true;
}

void VntFlightModule::setupSound()
{
    if (!theOptions.enable_sound)
        return;
    if (!soundEnv->init(theOptions.sound_device))
        logError() << "Sound initialization failed, sound disabled";
    soundEnv->createEffectsMixer(float(theOptions.fx_volume), true);
    soundEnv->setListenerGain(0.0f); // the flight starts paused
}

// Either failure leaves the joystick object in place with enabled off, so later code can still
// call it without a null test.
void VntFlightModule::setupJoystick()
{
    logDebug() << "Init Joystick";
    if (!joystick->initDevices(windowHandle())) {
        logError() << "Joystick initialization failed, joystick disabled";
        joystick->enabled = false;
    }
    logDebug() << "Read joystick config";
    if (!joystick->readConfig()) {
        joystick->enabled = false;
        logError() << "Joystick config failed, joystick disabled";
    }
    logDebug() << "Joystick setup done";
    // Tested after a failure too: with no axis bound to the rudder, the rudder is left to the
    // automatic control. The null joystick reports no bound axis and so ends up here as well.
    if (!joystick->isAxisBound(VntJoystickInput::rudderSlot))
        autoRudder = true;
}

void VntFlightModule::setupSky()
{
    // The current camera's heading, pitch and field of view come with the view cameras.
    sky.init(scene, theOptions.sky_segments, theOptions.sky_segments / 2, skyRadius);
    sky.gamma = theOptions.sky_gamma;
    sky.setTurbidity(theOptions.sky_turbidity);
    const GLfloat fogColour[4] = {0.7f, 0.7f, 0.7f, 1.0f};
    GngGLCalls::fogfv(GL_FOG_COLOR, fogColour);

    light = new GngLightSource(scene, nullptr);
    light->setName("Sun light");
    // A fourth component of 0 makes this a directional light in OpenGL: the vector is a direction
    // and the rays are parallel everywhere. The node and its inner light each hold a position, so
    // both are set.
    light->position = GngVec4f(float(sky.sunVector[0]), float(sky.sunVector[1]), float(sky.sunVector[2]), 0.0f);
    light->light->position = light->position;
    // Separate specular colour is added after texturing, so a texture does not darken the
    // highlights.
    if (GngGL::isExtensionSupported("GL_EXT_separate_specular_color")) {
        logDebug() << "using separate specular color light model";
        GngGLCalls::lightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    }

    sun = new VntSun(scene);
    sun->setName("Sun");
    sun->init(Btk::dataDir + "/textures/sun.tif", 18900.0f, 8000.0f);
    const float direction[3] = {float(sky.sunVector[0]), float(sky.sunVector[1]), float(sky.sunVector[2])};
    sun->update(direction, GngVec4f(1, 1, 1, 1));
}

void VntFlightModule::setupEnvironmentMap()
{
    GngState::envMapping = theOptions.env_mapping;
    if (!GngState::envMapping)
        return;
    const std::string base = Btk::dataDir + "/textures/env_";
    logDebug() << "Loading environment map: " << base << "<face>." << "tif";
    // This is OpenGL's order of cube map faces, and the index goes to setImage, so the names must
    // not be reordered: face 2 loads env_posy.tif.
    static const char* const faces[GngCubeMap::faceCount] = {"posx.", "negx.", "posy.", "negy.", "posz.", "negz."};
    envMap = new GngCubeMap(scene->textureManager(), 3);
    for (int face = 0; face < GngCubeMap::faceCount; ++face)
        envMap->setImage(GngImageIO::create(base + faces[face] + "tif"), face);
    envMap->setMinFilter(GL_LINEAR);
    envMap->setMagFilter(GL_LINEAR);
}

// Copies the terrain and forest options into static members of the terrain classes, so they hold
// for the whole process and not just for this group. The state built afterwards belongs to the
// group alone.
void VntFlightModule::setupTerrainGroup()
{
    terrainGroup = new GgTerrainGroup(scene);
    terrainGroup->setName("Terrain");
    GgForestGen::shaderDir = Btk::dataDir + "/shaders/";
    GgTerrain::useForest = theOptions.use_forest;
    GgForestGen::treeScale = theOptions.tree_scale;
    GgForestGen::farDistance = theOptions.tree_far_distance;
    GgForestGen::nearDistance = theOptions.tree_near_distance;
    GgForestGen::spreadDistance = theOptions.tree_spread_distance;
    GgForestGen::impostorDistance = theOptions.tree_impostor_distance;
    GgForestGen::numLevels = theOptions.tree_num_levels;
    GgTerrain::useFbo = theOptions.use_fbo;
    GgTerrain::useNoise = theOptions.terrain_noise;
    GgTerrain::memLimit = theOptions.terrain_cache_size;
    terrainGroup->initNoiseShader(Btk::dataDir + "/shaders");

    GgTerrain::texturesOn = theOptions.terrain_textures;
    GgTexture::useMipmaps = theOptions.use_mipmaps;
    GgLevel::useTriangleLists = theOptions.use_triangle_lists;
    GgTinTile::useDisplayLists = theOptions.use_display_lists;
    terrainState = new GngState();
    terrainState->enable(GL_CULL_FACE);
    terrainState->enable(GL_DEPTH_TEST);
    terrainState->disable(GL_LIGHTING);
    if (theOptions.terrain_textures)
        terrainState->setTextureModeOn(GL_TEXTURE_2D, 0);
    else
        terrainState->setTextureModeOff(GL_TEXTURE_2D, 0);
    if (theOptions.use_fog)
        terrainState->enable(GL_FOG);
    else
        terrainState->disable(GL_FOG);
    terrainState->setColor(GngVec4f(1, 1, 1, 1));
    terrainGroup->setState(terrainState.get());
    terrainSurface = std::make_unique<GgTerrainSurface>(terrainGroup);
}

// Creates the group nodes and their states, but leaves nearly all the linking to linkSceneTree.
// The cloud group is the exception: it is hung under its transform here, so it must exist before
// this runs.
void VntFlightModule::buildGroups()
{
    worldGroup = new GngGroup(scene);
    worldGroup->setName("World objects");
    cockpitGroup = new GngGroup(scene);
    cockpitGroup->setName("Cockpit objects");
    // The cockpit pass clears the depth buffer for the interior models: they hide each
    // other by depth, not by the order their files list them in.
    BtkRefPtr<GngState> cockpitState(new GngState());
    cockpitState->enable(GL_DEPTH_TEST);
    cockpitGroup->setState(cockpitState.get());
    surfaceGroup = new GngTransform(scene);
    surfaceGroup->setName("Surface oriented objects");
    geocentricGroup = new GngTransform(scene);
    geocentricGroup->setName("Geocentric objects");
    skyDomeXform = new GngTransform(scene);
    skyDomeXform->setName("Sky dome xform");
    cloudXform = new GngTransform(scene);
    cloudXform->setName("Cumulus Clouds xform");
    cloudXform->addChild(cloudGroup.get());

    // Each call makes a state of its own, so the changes made below to the labels' state do not
    // reach the ribbons. The groups start hidden.
    auto blended = [this](const char* name) {
        BtkRefPtr<GngGroup> group(new GngGroup(scene));
        group->setName(name);
        BtkRefPtr<GngState> state(new GngState());
        state->enable(GL_BLEND);
        state->disable(GL_LIGHTING);
        state->setTextureModeOff(GL_TEXTURE_2D, 0);
        state->setAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
        group->setState(state.get());
        group->hidden = true;
        return group;
    };
    // Labels skip the depth test, so terrain in front does not cover them; the ribbons below keep
    // it and disappear behind hills.
    labels = blended("Labels");
    labels->state()->disable(GL_CULL_FACE);
    labels->state()->disable(GL_DEPTH_TEST);
    ribbons = blended("Ribbons");
    ribbons->state()->enable(GL_DEPTH_TEST);
    ribbons->state()->enable(GL_LINE_SMOOTH);

    taskGfx = services.createTaskMarks(scene);
    taskGfx->hidden = true;
    aircraftGroup = new GngGroup(scene);
    aircraftGroup->setName("Aircraft group");
    BtkRefPtr<GngState> aircraftState(new GngState());
    aircraftState->enable(GL_DEPTH_TEST);
    aircraftGroup->setState(aircraftState.get());
}

// A transform acts on what hangs below it. The cockpit hangs beside the world under the root, so
// surfaceGroup's transform does not reach it. Terrain, aircraft, clouds, atmosphere, task marks,
// ribbons and labels share the transform of geocentricGroup, while the sky dome and the sun have a
// separate one.
void VntFlightModule::linkSceneTree()
{
    GngTransform* root = scene->root.get();
    root->addChild(cockpitGroup.get());
    root->addChild(worldGroup.get());
    worldGroup->addChild(surfaceGroup.get());
    surfaceGroup->addChild(skyDomeXform.get());
    if (sky.domeGroup)
        skyDomeXform->addChild(sky.domeGroup.get());
    skyDomeXform->addChild(sun.get());
    surfaceGroup->addChild(light.get());
    surfaceGroup->addChild(geocentricGroup.get());
    geocentricGroup->addChild(terrainGroup);
    geocentricGroup->addChild(aircraftGroup.get());
    geocentricGroup->addChild(cloudXform.get());
    geocentricGroup->addChild(atmosphere.get());
    geocentricGroup->addChild(taskGfx.get());
    geocentricGroup->addChild(ribbons.get());
    geocentricGroup->addChild(labels.get());
    if (lensFlare)
        surfaceGroup->addChild(lensFlare.get());
}

void VntFlightModule::setupWindows()
{
    const double ratio = application ? application->devicePixelRatio() : 1.0;
    chatWindow = services.createFlightChatWindow(this, width / 2.0, 100.0 * ratio, 400.0 * ratio, 150.0 * ratio);
    helpWindow = services.createHelpWindow(width / 2.0, height / 2.0, 400.0 * ratio, 300.0 * ratio);
    if (application)
        helpWindow->toggleKey = application->keyboardMap.key(VntKeyboardMap::help);
    // A failed load drops the window, so the code below and resize have to test helpWindow for
    // null.
    if (!helpWindow->loadFile(Btk::dataDir + "/help.txt")) {
        logWarning() << "Failed to open help file!";
        helpWindow = nullptr;
    }
    // The window joins rootWidgets here only if it is to show at once; otherwise helpWindow alone
    // holds it.
    if (helpWindow && theOptions.show_help_on_startup) {
        helpWindow->setShown(true);
        rootWidgets.push_back(helpWindow.get());
    }
}

// Eight elements along the line from the sun through the screen centre.
BtkRefPtr<GngLensFlare> VntFlightModule::createLensFlare()
{
    BtkRefPtr<GngLensFlare> flare(new GngLensFlare(scene));
    flare->setName("Lens flare");
    BtkRefPtr<GngTexture2D> textures[3];
    for (int i = 0; i < 3; ++i) {
        textures[i] = new GngTexture2D(scene->textureManager(), 5);
        BtkRefPtr<GngImageIO> image =
            GngImageIO::create(Btk::dataDir + "/textures/flare" + std::to_string(i + 1) + ".tif");
        if (image)
            textures[i]->setImageSource(image);
    }
    struct Element
    {
        float position, size, intensity;
        int texture;
    };
    // addElement takes size before position, unlike these rows: the first becomes size 1.0 at
    // position 0.95 with intensity 0.7 and the texture from flare1.tif. A texture index must stay
    // within 0 to 2.
    static const Element elements[] = {{0.95f, 1.0f, 0.7f, 0}, {0.95f, 0.7f, 0.4f, 2}, {0.5f, 0.5f, 0.7f, 1},
                                       {0.33f, 0.25f, 0.5f, 1}, {0.2f, 0.9f, 0.4f, 2}, {-0.5f, 0.5f, 0.3f, 1},
                                       {-0.25f, 0.25f, 0.5f, 1}, {-2.0f / 11.0f, 0.25f, 0.6f, 2}};
    for (const Element& e : elements)
        flare->addElement(textures[e.texture].get(), e.size, e.position, e.intensity);
    return flare;
}

bool VntFlightModule::isResultsMenuShown() const
{
    for (const auto& widget : rootWidgets)
        if (widget->isResultsMenu() && widget->isShown())
            return true;
    return false;
}

// Takes the month before the day, though the log prints day/month. The year is no argument: it is
// read from the member, which therefore has to be right before the call. The lighting is
// recomputed last, once date and clock are set.
void VntFlightModule::setDateTime(int newMonth, int newDay, int hours, int minutes, int seconds)
{
    day = uint8_t(newDay);
    month = uint8_t(newMonth);
    flightContext.flightDay = day;
    flightContext.flightMonth = month;
    flightContext.flightYear = year;
    simClock.setTime(hours, minutes, seconds);
    logPrintf(LOG_DEBUG, "Time set to %d/%d %02d:%02d:%02d", newDay, newMonth, hours, minutes, seconds);
    // The fraction is cut before the multiplication: a total of 45000.7 s gives 45000000 ms. 32
    // bits hold about 49 days of milliseconds.
    timeOfDayMs = uint32_t(int64_t(simClock.total)) * 1000u;
    updateLighting();
}

// Stored in the member as well, because updateFlightContext copies the member over the context's
// value.
void VntFlightModule::setUtcOffset(int seconds)
{
    utcOffsetSeconds = seconds;
    flightContext.utcOffsetSeconds = seconds;
}

// The month and day come from the situation in all clock modes; startTimeOf supplies just the time
// of day and the offset. The computer's offset is asked for at the given instant, as it can change
// within a year. An offset of 7200 is logged as 2 h.
void VntFlightModule::startClock(const VntSituation& situation, long long nowUtcSeconds)
{
    const VntStartTime start = startTimeOf(situation, nowUtcSeconds, Btk::localUtcOffset(nowUtcSeconds));
    setUtcOffset(start.utcOffsetSeconds);
    logInfo() << "Flight clock "
              << (situation.timeMode == VntSituation::LOCAL_CLOCK ? "from the local clock"
                  : situation.timeMode == VntSituation::UTC_CLOCK ? "from the UTC clock"
                                                                  : "as given")
              << ", " << start.utcOffsetSeconds / 3600.0 << " h ahead of UTC";
    setDateTime(situation.month, situation.day, start.hour, start.minute, start.second);
}

double VntFlightModule::playerLatitude() const
{
    // Without a player aircraft the start position stands in, so callers need no null test.
    return playerAircraft ? playerAircraft->latitude : startLatitude;
}

double VntFlightModule::playerLongitude() const
{
    return playerAircraft ? playerAircraft->longitude : startLongitude;
}

VntCameraReadout VntFlightModule::cameraReadout() const
{
    VntCameraReadout readout;
    if (currentCamera)
        readout.mode = currentCamera->mode;
    // A latitude of -9999 marks a camera without a position of its own; the readout then comes
    // from viewAircraft. With neither, the position keeps its default values.
    if (currentCamera && currentCamera->latitude != -9999) {
        // A camera placed on its own (free flight, chase, overview).
        readout.latitude = currentCamera->latitude;
        readout.longitude = currentCamera->longitude;
        readout.altitude = currentCamera->altitude;
        readout.heading = currentCamera->heading;
    } else if (viewAircraft) {
        readout.latitude = viewAircraft->latitude;
        readout.longitude = viewAircraft->longitude;
        readout.altitude = viewAircraft->altitude;
        readout.heading = viewAircraft->noseHeading;
    }
    return readout;
}

// Copies plain pointers and values, so the context does not follow later changes: whoever replaces
// an aircraft, a camera or a scene object has to call this again. Before init several of the
// pointers are null.
void VntFlightModule::updateFlightContext()
{
    VntFlightContext& context = flightContext;
    context.playerAircraft = playerAircraft;
    context.viewAircraft = viewAircraft;
    context.currentCamera = currentCamera;
    context.firstViewCamera = &insideCamera;
    context.atmosphere = atmosphere.get();
    context.terrainGroup = terrainGroup;
    context.terrain = terrainSurface.get();
    context.waypoints = application ? &application->waypoints.waypoints() : nullptr;
    context.scene = scene;
    context.sceneRoot = scene ? scene->root.get() : nullptr;
    for (int i = 0; i < 3; ++i)
        context.sunDirection[i] = float(sky.sunVector[i]);
    context.environmentMap = envMap.get();
    context.thermalVisuals = showThermals;
    context.trackTaskProgress = flightHasTask();
    context.competitionMode = competitionMode;
    // True while a competition runs and its gate has not opened. Outside a competition this is
    // false and the gate time is -1, whatever startGateTime holds.
    context.startGateEnabled = competitionMode && !startGateOpened;
    context.taskGateTime = competitionMode ? startGateTime : -1;
    context.flightDay = day;
    context.flightMonth = month;
    context.flightYear = year;
    context.utcOffsetSeconds = utcOffsetSeconds;
    context.labelMode = labelMode;
    context.uiScale = application ? float(application->devicePixelRatio()) : 1.0f;
    context.options = &theOptions;
}

bool VntFlightModule::flightHasTask() const
{
    // One aircraft with at least one task point is enough, the player's or another's; a task
    // without points counts as none.
    return std::any_of(aircraftList.begin(), aircraftList.end(),
                       [](const VntAircraft* aircraft) { return aircraft->task && !aircraft->task->points.empty(); });
}

void VntFlightModule::endFlight()
{
    queueExit(&VntApplication::exitProcess);
}

void VntFlightModule::restartFlight()
{
    queueExit(&VntApplication::restartProcess);
}

// Defers the exit to the event loop, so the flight is not torn down while its own step or key
// handler is still on the stack. The first request wins: a restart asked for after endFlight is
// ignored. Without an application the flag stays clear.
void VntFlightModule::queueExit(void (VntApplication::*leave)())
{
    if (exitQueued || !application)
        return;
    exitQueued = true;
    // The lambda captures the application and not this, so it does not depend on the module when
    // it runs. Qt drops the call if the application object is destroyed first.
    VntApplication* owner = application;
    QMetaObject::invokeMethod(owner, [owner, leave] { (owner->*leave)(); }, Qt::QueuedConnection);
}

void VntFlightModule::showMessage(const std::string& text, double seconds, int priority)
{
    if (!messagesEnabled)
        return;
    static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    hud->addMessage(text, white, seconds, priority);
}

// The flag lets this run once, so the destructor's call does nothing after an earlier one. Logs
// are written before the network is shut down. Head tracker, remote control and sound are stopped
// whether or not they were started, so their implementations must accept that.
void VntFlightModule::cleanup()
{
    if (cleanedUp)
        return;
    cleanedUp = true;
    trackIR->shutdown();
    logDebug() << "Closing flight logs...";
    for (VntAircraft* aircraft : aircraftList) {
        // Each listed aircraft saves its log, but only the player's outcome is kept: an empty
        // problem text on success, the aircraft's own on failure.
        const bool saved = aircraft->saveIgcFile(&flightContext);
        if (aircraft == playerAircraft) {
            playerFlightSaved = saved;
            playerFlightProblem = saved ? std::string() : aircraft->flightLogProblem;
        }
    }
    if (trackingClient) {
        logDebug() << "Shutdown tracking client";
        // stop tells the thread to end and join waits until it has; freeing the client before that
        // would take the object from under a running thread.
        trackingClient->stop();
        trackingClient->join();
        trackingClient.reset();
    }
    if (connected && connectOk) {
        logDebug() << "Shutdown MP connection";
        VntNetMessage logout;
        writePlayerMessage(logout, VntNet::LOGOUT, uint8_t(playerId));
        // The logout is sent reliably and then flushed in 100 rounds of 10000 µs, which blocks
        // this thread for 1 s. stop and disconnect have to come after that, or the message might
        // not get out.
        client->send(logout, true);
        client->flush();
        // About a second for the logout to leave before the connection goes.
        for (int i = 0; i < 100; ++i) {
            client->flush();
            BtkThread::usleep(10000);
        }
        client->stop();
        client->disconnect();
        connectOk = false;
    }
    multiplayer->shutdown();
    remoteControl->stop();
    // Gives back the shared particle texture that init created.
    VntParticleTexture::release();
    soundEnv->cleanup();
    logDebug() << "VntFlightModule::cleanup() ok";
}
