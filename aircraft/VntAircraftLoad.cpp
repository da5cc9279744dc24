// Reading an aircraft's definition file and building its parts.
#include "aircraft/VntAircraft.h"

#include "aircraft/VntAircraftLabel.h"
#include "aircraft/VntAircraftSoundBase.h"
#include "aircraft/VntAircraftVisual.h"
#include "aircraft/VntAutoPilot.h"
#include "aircraft/VntFlightContext.h"
#include "aircraft/VntInstrumentPanelBase.h"
#include "aircraft/VntParticleSystem.h"
#include "aircraft/VntPilotFactory.h"
#include "aircraft/VntTrackRibbon.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkCfgFile.h"
#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "base/BtkText.h"
#include "engine/GngFont.h"
#include "engine/GngMatrix.h"
#include "engine/GngNativeIO.h"
#include "engine/GngState.h"
#include "engine/GngTransform.h"
#include "engine/GngVec4f.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntCombustionEngine.h"
#include "flight/VntDigest.h"
#include "flight/VntElectricEngine.h"
#include "flight/VntElectricEngineVisual.h"
#include "flight/VntHumanPilot.h"
#include "flight/VntLinearAeroModel.h"
#include "flight/VntPmAeroModel.h"
#include "flight/VntSimpleEngine.h"
#include "flight/VntTowHook.h"
#include "navdata/VntOptions.h"
#include "terrain/GgGeoGfxNode.h"
#include "terrain/GgShadowObject.h"

#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>

namespace {

constexpr int lineSize = 512;
constexpr uint32_t cubeMapMode = 0x8513; // GL_TEXTURE_CUBE_MAP
constexpr uint16_t bothFaces = 4;

// An ext_visual or int_visual block as read.
struct VisualBlock
{
    // Keys that the block leaves out keep these defaults.
    std::string file;
    bool envMap = false;
    float canopyRefPoint[3] = {0.0f, 0.0f, 0.0f};
    float canopyRefAlpha = 0.1f;
    double rotate[3] = {0.0, 0.0, 0.0}; // degrees
    double translate[3] = {0.0, 0.0, 0.0};
    bool shadow = false;
    int shadowResolution = 256;
};

// Three numbers, bracketed or not.
bool getTriple(BtkCfgFile& file, char* line, const char* key, double values[3])
{
    // The result says whether the key matched, not whether three numbers were there: "0.5 0.2"
    // gives 0.5, 0.2 and 0, and numbers after the third are dropped. On another key the values
    // stay untouched.
    if (!BtkCfgFile::matchKey(line, key))
        return false;
    std::vector<double> numbers;
    if (std::strchr(line, '[')) {
        file.getDoubleArray(line, key, numbers);
    } else if (const char* equals = std::strchr(line, '=')) {
        std::istringstream text(equals + 1);
        std::string word;
        while (numbers.size() < 3 && text >> word)
            numbers.push_back(stringToDouble(word.c_str()));
    }
    for (size_t i = 0; i < 3; ++i)
        values[i] = i < numbers.size() ? numbers[i] : 0.0;
    return true;
}

bool getColour(BtkCfgFile& file, char* line, const char* key, float rgba[4])
{
    // The alpha is set to 1 whatever the line says; without a match rgba keeps its former colour.
    double rgb[3];
    if (!getTriple(file, line, key, rgb))
        return false;
    for (int i = 0; i < 3; ++i)
        rgba[i] = float(rgb[i]);
    rgba[3] = 1.0f;
    return true;
}

// The folder part of a model file value: the text before its last "/".
std::string folderPart(const std::string& file)
{
    // "models/vt-trainer.gng" gives "models"; a file directly in the aircraft folder gives an
    // empty string.
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

} // namespace

// Reads one definition and builds the aircraft from it; every failure logs its cause.
class VntAircraftLoader
{
public:
    VntAircraftLoader(VntAircraft& aircraft, GngScene* scene, const std::string& directory, VntFlightContext* flight)
        : aircraft(aircraft), scene(scene), directory(directory), flight(flight)
    {
    }

    // Creates the parts and notes their file paths; apart from the pilot and the visuals nothing
    // is opened yet. build() then initializes the parts, so it must come second.
    bool readDefinition(BtkCfgFile& file);
    bool build();

private:
    bool readLine(BtkCfgFile& file, char* line);
    // A file key: its value confined below the aircraft folder.
    bool fileKey(const char* line, const char* key, std::string& path, bool& ok);
    bool pilotKey(const char* line, bool& ok);
    bool readVisualBlock(BtkCfgFile& file, char* line, bool exterior, VisualBlock& block);
    bool makeVisual(const VisualBlock& block, bool exterior);
    void applyEnvironmentMap(GngGroup* model);
    bool readUserOptions();
    void makeLabel();
    void makeTrackRibbon();

    VntAircraft& aircraft;
    GngScene* scene;
    std::string directory;
    VntFlightContext* flight;
    // Kept apart from the pointers because "engine_model = none" leaves the engine null and still
    // allows an engine_file line after it.
    bool aeroModelSeen = false, engineModelSeen = false;
    // Held until build(), which opens them in the order the parts need, whatever order the
    // definition lists them in.
    std::string aeroFile, engineFile, gearFile, configFile, controlsFile, massFile, panelFile, soundFile;
};

bool VntAircraftLoader::readDefinition(BtkCfgFile& file)
{
    char line[lineSize];
    while (file.getLine(line, lineSize))
        if (!readLine(file, line))
            return false;
    // getLine() ends the loop both at the end of the file and on a read error; without this check
    // a half-read definition would pass as complete.
    if (file.readFailed()) {
        logPrintf(LOG_ERROR, "VntAircraft: couldn't read the whole definition (%s)", file.location().c_str());
        return false;
    }
    return true;
}

// Two answers: the result says that the line holds this key, ok whether its path was accepted. A
// caller that gets true must stop trying other keys and return ok. On another key ok and path are
// left alone, which lets calls be chained with "||".
bool VntAircraftLoader::fileKey(const char* line, const char* key, std::string& path, bool& ok)
{
    std::string value;
    if (!BtkCfgFile::getString(line, key, value))
        return false;
    ok = Btk::confinedPath(directory, value, path);
    if (!ok)
        logPrintf(LOG_ERROR, "VntAircraft: refused %s outside the aircraft folder: %s", key, value.c_str());
    return true;
}

// Tries the known pilot keys in turn; the matching key also selects the kind of pilot. Unlike the
// other parts the pilot is initialized at once, before the configuration, mass and aero files have
// been opened. With several pilot lines the last one wins.
bool VntAircraftLoader::pilotKey(const char* line, bool& ok)
{
    for (const char* key : Vnt::pilotFileKeys) {
        std::string path;
        if (!fileKey(line, key, path, ok))
            continue;
        if (!ok)
            return true;
        VntAutoPilot* pilot = Vnt::createPilot(key);
        if (!pilot) {
            logPrintf(LOG_ERROR, "VntAircraft: no pilot for %s in this build", key);
            ok = false;
            return true;
        }
        delete aircraft.pilot;
        // Handed to the aircraft before initialize(), so that the aircraft's destructor frees it
        // even when that fails.
        aircraft.pilot = pilot;
        ok = pilot->initialize(path);
        if (!ok)
            logPrintf(LOG_ERROR, "VntAircraft: couldn't initialize the pilot from %s", path.c_str());
        return true;
    }
    return false;
}

// Handles one top-level line. False means an error that ends the loading; a line that no branch
// knows is ignored and gives true. Visual blocks take further lines from the file.
bool VntAircraftLoader::readLine(BtkCfgFile& file, char* line)
{
    std::string value;
    bool ok = true;
    VntAircraft& a = aircraft;
    // getString() writes straight into the aircraft's fields, so a repeated key replaces the
    // earlier value.
    if (BtkCfgFile::getString(line, "aircraft_type", a.aircraftType) ||
        BtkCfgFile::getString(line, "aircraft_reg", a.registration) ||
        BtkCfgFile::getString(line, "comp_id", a.competitionId) ||
        getColour(file, line, "reg_color", a.registrationColor) ||
        getColour(file, line, "comp_color", a.competitionColor))
        return true;
    if (BtkCfgFile::getString(line, "aero_model", value)) {
        // The model's name goes into the digest, so two aircraft with the same files but different
        // models do not get the same checksum.
        Vnt::digestText(&a.digest, value);
        delete a.aeroModel;
        // Null before the new value is looked at: an invalid name returns with the pointer null,
        // not pointing to the deleted model, which the destructor would free again.
        a.aeroModel = nullptr;
        if (value == "pm")
            a.aeroModel = new VntPmAeroModel;
        else if (value == "linear")
            a.aeroModel = new VntLinearAeroModel;
        else {
            logPrintf(LOG_ERROR, "Invalid aero model: %s", value.c_str());
            return false;
        }
        aeroModelSeen = true;
        return true;
    }
    if (BtkCfgFile::getString(line, "engine_model", value)) {
        Vnt::digestText(&a.digest, value);
        delete a.engine;
        a.engine = nullptr;
        if (value == "simple")
            a.engine = new VntSimpleEngine;
        else if (value == "combustion")
            a.engine = new VntCombustionEngine;
        else if (value == "electric")
            a.engine = new VntElectricEngine;
        else if (value == "electric_visual")
            a.engine = new VntElectricEngineVisual;
        else if (value != "none") {
            logPrintf(LOG_ERROR, "Invalid engine model: %s", value.c_str());
            return false;
        }
        engineModelSeen = true;
        return true;
    }
    if (fileKey(line, "aero_file", aeroFile, ok)) {
        // The path is useless without a model to read it. The order rule also catches a definition
        // that has an aero_file but no aero_model.
        if (ok && !aeroModelSeen) {
            logError() << "error in aircraft config file: 'aero_model' must be defined before 'aero_file'!";
            return false;
        }
        return ok;
    }
    if (fileKey(line, "engine_file", engineFile, ok)) {
        if (ok && !engineModelSeen) {
            logError() << "error in aircraft config file: 'engine_model' must be defined before 'engine_file'!";
            return false;
        }
        return ok;
    }
    if (fileKey(line, "gear_file", gearFile, ok) || fileKey(line, "config_file", configFile, ok))
        return ok;
    // The line's presence is what creates the controls; without it they stay null and build()
    // skips them. The mass model below works the same way, but initialize() insists on that one.
    if (fileKey(line, "controls_file", controlsFile, ok)) {
        delete a.controls;
        a.controls = new VntAircraftControls;
        return ok;
    }
    if (fileKey(line, "mass_file", massFile, ok)) {
        delete a.massModel;
        a.massModel = new VntAircraftMass;
        return ok;
    }
    if (fileKey(line, "panel_file", panelFile, ok)) {
        // The panel comes from the flight context, so an aircraft loaded without one has no
        // instruments even when the definition names a panel file.
        a.instrumentPanel = flight ? flight->createInstrumentPanel(scene) : nullptr;
        return ok;
    }
    if (fileKey(line, "sound_file", soundFile, ok)) {
        // The path is checked even when no sound is made. Unlike the other parts, an existing
        // sound is kept when the key comes again.
        if (a.loadsSound && flight && !a.sound)
            a.sound = flight->createSound();
        return ok;
    }
    if (pilotKey(line, ok))
        return ok;
    // The models are loaded while the definition is still being read, so by build() the visuals
    // exist and can be bound to the gear and the panel.
    for (bool exterior : {true, false}) {
        if (!file.isBlock(line, exterior ? "ext_visual" : "int_visual"))
            continue;
        VisualBlock block;
        return readVisualBlock(file, line, exterior, block) && makeVisual(block, exterior);
    }
    return true;
}

// Reads up to the closing bracket, reusing the caller's line buffer. Canopy keys count only in
// int_visual and shadow keys only in ext_visual; elsewhere they are skipped like unknown lines.
// Reaching the end of the file first is an error.
bool VntAircraftLoader::readVisualBlock(BtkCfgFile& file, char* line, bool exterior, VisualBlock& block)
{
    while (file.getLine(line, lineSize)) {
        double triple[3];
        if (BtkCfgFile::getString(line, "file", block.file) || BtkCfgFile::getBool(line, "env_map", block.envMap))
            continue;
        if (!exterior && getTriple(file, line, "canopy_ref_pt", triple)) {
            for (int i = 0; i < 3; ++i)
                block.canopyRefPoint[i] = float(triple[i]);
            continue;
        }
        if ((!exterior && BtkCfgFile::getDouble(line, "canopy_ref_a", block.canopyRefAlpha)) ||
            getTriple(file, line, "rotate", block.rotate) || getTriple(file, line, "translate", block.translate) ||
            (exterior && BtkCfgFile::getBool(line, "shadow", block.shadow)) ||
            (exterior && BtkCfgFile::getInt(line, "shadow_res", block.shadowResolution)))
            continue;
        if (BtkCfgFile::isBlockEnd(line))
            return true;
    }
    logPrintf(LOG_ERROR, "VntAircraft: %s block without its closing bracket", exterior ? "ext_visual" : "int_visual");
    return false;
}

// The caller has checked that flight and its environment map exist; both are used here without a
// test.
void VntAircraftLoader::applyEnvironmentMap(GngGroup* model)
{
    if (!model->state())
        model->setState(new GngState);
    GngState* state = model->state();
    state->setDiffuse(bothFaces, GngVec4f(1.0f, 1.0f, 1.0f, 1.0f));
    state->setAmbient(bothFaces, GngVec4f(0.4f, 0.4f, 0.4f, 1.0f));
    state->setShininess(bothFaces, 32.0f);
    state->setTexture(flight->environmentMap, 1);
    state->setTextureModeOff(cubeMapMode, 1);
}

// Loads the model file, wraps it when it is to be rotated and hands it to the exterior or interior
// visual, creating that visual on first use. A failure after that point leaves the visual with the
// aircraft, whose destructor frees it.
bool VntAircraftLoader::makeVisual(const VisualBlock& block, bool exterior)
{
    std::string modelPath;
    if (!Btk::confinedPath(directory, block.file, modelPath)) {
        logPrintf(LOG_ERROR, "VntAircraft: refused model file outside the aircraft folder: %s", block.file.c_str());
        return false;
    }
    // Textures are looked for beside the model: "models/vt-trainer.gng" leads to "models/textures"
    // in the aircraft folder.
    const std::string textureFolder = directory + "/" + folderPart(block.file) + "/textures";
    GngNativeIO reader;
    BtkRefPtr<GngGroup> model = reader.read(scene, modelPath, textureFolder, nullptr);
    if (!model) {
        logError() << (exterior ? "couldn't load ac visual model!" : "couldn't load cockpit visual model!");
        return false;
    }
    if (block.envMap && flight && flight->environmentMap)
        applyEnvironmentMap(model.get());
    // An unrotated model gets no extra transform node. The block's angles are degrees and
    // makeRotation() takes radians, so 90 becomes 1.5708.
    if (block.rotate[0] != 0.0 || block.rotate[1] != 0.0 || block.rotate[2] != 0.0) {
        GngMatrix rotation;
        rotation.makeRotation(block.rotate[0] * M_PI / 180.0, block.rotate[1] * M_PI / 180.0,
                              block.rotate[2] * M_PI / 180.0);
        BtkRefPtr<GngTransform> turn = new GngTransform(scene, rotation);
        turn->addChild(model.get());
        model = turn;
    }
    // A reference to the pointer, so that the assignment below lands in the aircraft's own field.
    VntAircraftVisual*& visual = exterior ? aircraft.exteriorVisual : aircraft.interiorVisual;
    if (!visual)
        visual = new VntAircraftVisual;
    visual->options = flight ? &flight->getOptions() : nullptr;
    if (exterior) {
        // The node must exist before the shadow, which is built on it.
        visual->geoNode = new GgGeoGfxNode(scene, GgGeoGfxNode::LocalFrameMode);
        visual->geoNode->addChild(model.get());
        if (block.shadow) {
            BtkRefPtr<GgShadowObject> shadow = new GgShadowObject(visual->geoNode.get(), block.shadowResolution);
            static const float straightDown[3] = {0.0f, 0.0f, -1.0f};
            shadow->setLightDirection(flight ? flight->sunDirection : straightDown);
            shadow->setUpVector(straightDown);
            visual->shadow = shadow;
        }
        if (!visual->setExteriorModel(model.get(), &aircraft)) {
            logError() << "couldn't initialize ac visual model!";
            return false;
        }
        return true;
    }
    // The canopy values are put in place before setInteriorModel() runs on the visual.
    visual->canopyAlpha = block.canopyRefAlpha;
    for (int i = 0; i < 3; ++i)
        visual->canopyRefPoint[i] = block.canopyRefPoint[i];
    if (!visual->setInteriorModel(model.get(), &aircraft)) {
        logError() << "couldn't initialize cockpit visual model!";
        return false;
    }
    return true;
}

// Runs near the end of build(): the mass model must be initialized before water, seat and fuel can
// be set on it, and the label made afterwards already shows the user's competition id. A missing
// file is normal and counts as success; a block that cannot be applied fails the whole build.
bool VntAircraftLoader::readUserOptions()
{
    const std::string path = Btk::userDir + "/aircraft/" + aircraft.aircraftId + "/options.dat";
    BtkCfgFile file(path);
    if (!file.is_open())
        return true;
    VntAircraft& a = aircraft;
    char line[lineSize];
    while (file.getLine(line, lineSize)) {
        if (BtkCfgFile::getString(line, "aircraft_reg", a.registration) ||
            BtkCfgFile::getString(line, "comp_id", a.competitionId) ||
            getColour(file, line, "reg_color", a.registrationColor) ||
            getColour(file, line, "comp_color", a.competitionColor))
            continue;
        const char* block = file.isBlock(line, "water")  ? "water"
                            : file.isBlock(line, "seat") ? "seat"
                            : file.isBlock(line, "fuel") ? "fuel"
                                                         : nullptr;
        if (!block)
            continue;
        if (!a.massModel) {
            logPrintf(LOG_ERROR, "VntAircraft: options block %s without a mass model (%s)", block, path.c_str());
            return false;
        }
        // The first letter is enough to tell the three block names apart. Each setter gets the
        // open file to read its block from.
        const bool ok = block[0] == 'w'   ? a.massModel->setWater(file)
                        : block[0] == 's' ? a.massModel->setSeat(file)
                                          : a.massModel->setFuel(file);
        if (!ok)
            return false;
    }
    return true;
}

void VntAircraftLoader::makeLabel()
{
    // Declared here and not inside the condition, because options may refer to it until the end of
    // the method.
    const VntOptions defaults;
    const VntOptions& options = flight ? flight->getOptions() : defaults;
    const float scale = flight ? flight->uiScale : 1.0f;
    // The font is scaled when the label is made, for instance size 14 at scale 1.5 gives 21
    // pixels; drawPanel() scales its margins by the same uiScale.
    BtkRefPtr<GngFont> font = GngFont::getFont(Btk::dataDir + "/fonts/LiberationSans-Regular.ttf",
                                               int(options.label_size * scale), 3);
    VntAircraft& a = aircraft;
    a.label = new VntAircraftLabel(scene, font.get());
    a.label->maxDistance = 30000.0;
    a.label->applyOptions(options);
    // A plain pointer that drawPanel() follows at each drawing: the context has to outlive the
    // label.
    a.label->flight = flight;
    static const float labelColour[4] = {1.0f, 0.9f, 0.0f, 1.0f};
    a.label->setColor(labelColour);
    a.labelNode = new GgGeoGfxNode(scene, GgGeoGfxNode::LocalFrameMode);
    a.labelNode->addChild(a.label.get());
    a.updateLabel();
}

// Needs the configuration to be open already, since the ribbon's offset comes from it.
void VntAircraftLoader::makeTrackRibbon()
{
    VntAircraft& a = aircraft;
    a.trackRibbon = new VntTrackRibbon(scene);
    static const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    a.trackRibbon->setColor(green);
    a.trackRibbon->init(&a, 300, a.config->trackRibbonOffset);
    std::cerr << "Track ribbon offset = " << a.config->trackRibbonOffset << " \n";
}

// Initializes the parts from the noted files and stops at the first failure. The order matters:
// the configuration comes first because the hooks and the ribbon read their positions from it, the
// mass model comes before the user's options, and the digest is closed last. Optional parts are
// skipped when their pointer is null.
bool VntAircraftLoader::build()
{
    VntAircraft& a = aircraft;
    if (!a.config->open(configFile, &a))
        return false;
    if (a.massModel && !a.massModel->initialize(massFile, &a))
        return false;
    // Spray needs water: without a tank the particle system stays null. The particles hang below a
    // transform of their own, so that they can be placed apart from the aircraft.
    if (a.massModel && a.massModel->waterTankCount > 0) {
        a.waterParticles = new VntParticleSystem(scene);
        a.waterParticleTransform = new GngTransform(scene);
        a.waterParticleTransform->addChild(a.waterParticles.get());
        logDebug() << "VntAircraft: Water ballast particle system set up";
        if (a.controls) {
            a.controls->waterValveMax = a.massModel->maxWaterValve;
            a.controls->setFuelSelector(a.massModel->maxFuelTank);
        }
    }
    // An aircraft without a gear_file line is accepted; its landing gear just reads no
    // configuration.
    if (!gearFile.empty())
        a.landingGear.readConfig(gearFile, &a);
    // After readConfig(), so that the gear's description is there when the visuals look up its
    // nodes. Either visual may be absent.
    for (VntAircraftVisual* visual : {a.exteriorVisual, a.interiorVisual})
        if (visual)
            visual->bindGearNodes(&a);
    if (a.aeroModel && !a.aeroModel->initialize(aeroFile, &a))
        return false;
    if (a.controls && !a.controls->open(controlsFile))
        return false;
    if (a.engine && !a.engine->initialize(engineFile, &a))
        return false;
    logDebug() << "Init instruments";
    if (a.instrumentPanel && !a.instrumentPanel->initialize(panelFile, flight, a.interiorVisual))
        return false;
    logDebug() << "- done";
    logDebug() << "Init sounds";
    if (a.sound && !a.sound->initialize(flight, &a, soundFile))
        return false;
    logDebug() << "- done";
    // The hooks stay null without a configured position, so code that uses them has to test the
    // pointer, as writeFlightRecord() does.
    if (a.config->hasTowHook) {
        a.towHook = new VntTowHook;
        a.towHook->setPosition(a.config->towHookPosition);
    }
    if (a.config->hasWinchHook) {
        a.winchHook = new VntTowHook;
        a.winchHook->setPosition(a.config->winchHookPosition);
    }
    if (!readUserOptions())
        return false;
    makeLabel();
    makeTrackRibbon();
    a.humanPilot = new VntHumanPilot;
    a.humanPilot->initialize();
    // Closes the checksum, so whatever is to count in it must be added before this line; the hex
    // text can be read only afterwards.
    a.digest.finalize();
    logDebug() << "Aircraft MD5 sum: " << a.digest.hexDigest();
    // Set at the end, when the registration, competition id and colours can no longer be changed
    // by the options file.
    a.texturesPending = true;
    return true;
}

bool VntAircraft::isValidAircraftId(const std::string& id)
{
    // An id that safeFileName() would alter is refused, not repaired, so two different ids cannot
    // end up at the same folder.
    return !id.empty() && Btk::safeFileName(id) == id;
}

bool VntAircraft::initialize(GngScene* loaderScene, const std::string& directory, const std::string& fileName,
                             VntFlightContext* flight)
{
    // Checked before any file is touched, because the id becomes part of the options file's path.
    if (!isValidAircraftId(aircraftId)) {
        logPrintf(LOG_ERROR, "VntAircraft: refused aircraft id: %s", aircraftId.c_str());
        return false;
    }
    std::string path;
    if (!Btk::confinedPath(directory, fileName, path)) {
        logPrintf(LOG_ERROR, "VntAircraft: refused definition file name: %s", fileName.c_str());
        return false;
    }
    BtkCfgFile file(path);
    if (!file.is_open()) {
        logPrintf(LOG_ERROR, "Couldn't open config file: %s", path.c_str());
        return false;
    }
    logPrintf(LOG_DEBUG, "VntAircraft::initialize(%s)", path.c_str());
    VntAircraftLoader loader(*this, loaderScene, directory, flight);
    if (!loader.readDefinition(file))
        return false;
    file.close();
    // Both can be judged only after the whole definition has been read, since the keys may come in
    // any order. The message names one key; when both are missing it is aero_model.
    if (!aeroModel || !massModel) {
        logPrintf(LOG_ERROR, "VntAircraft: %s defines no %s; it cannot fly", path.c_str(),
                  aeroModel ? "mass_file" : "aero_model");
        return false;
    }
    return loader.build();
}
