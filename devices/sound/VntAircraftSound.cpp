/*
 * Turns an aircraft's sound file into sounds and drives their gain, pitch, start and stop from the
 * flight state. initialize() reads the file block by block: a block's lines are collected by key,
 * then its samples are loaded and the sounds built. update() works out speeds and angles once and
 * hands them to the airflow, engine, gear, vario and event steps, which compare them with the
 * stored ranges and with flags that remember what has already been played. Optional single sounds
 * stay null when not loaded, so the steps test them before use. After stop(), the next update()
 * for the viewed aircraft starts the loops again.
 */
#include "devices/sound/VntAircraftSound.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkCfgFile.h"
#include "base/BtkLogger.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntEngineModel.h"
#include "flight/VntGearPart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

constexpr double pi = 3.141592653589793;
constexpr double radToDeg = 57.29577951308232;
// The sound file gives propeller speeds in rpm while the engine steps compare rad/s: 900 rpm
// becomes about 94.2 rad/s.
constexpr double rpmToRadPerS = 2.0 * pi / 60.0;

// (x - lo) / (hi - lo) clamped to 0..1; equal bounds give a step at them.
double normalised(double x, double lo, double hi)
{
    // Equal bounds would divide by zero. With speed_min and speed_max both left at 0, the step
    // means silence at rest and full gain at any speed above it.
    if (hi == lo)
        return x > lo ? 1.0 : 0.0;
    // From 50 to 150, an input of 100 gives 0.5 and 200 is held at 1. Bounds in reverse order give
    // a falling ramp, because both differences change sign.
    return std::max(0.0, std::min(1.0, (x - lo) / (hi - lo)));
}

// Squaring leaves 0 and 1 where they are and lowers what lies between, so 0.5 becomes 0.25 and the
// sound swells later.
double shaped(const VntSoundInterpolator& sound, double n)
{
    return sound.quadratic ? n * n : n;
}

// The loops pass through here on every step; the test limits start() to the change from silent to
// playing.
void startIfSilent(VntSound& sound)
{
    if (!sound.play)
        sound.start();
}

// Accepts null, so an optional sound can be passed without a check by the caller.
void stopIfPlaying(VntSound* sound)
{
    if (sound && sound->play)
        sound->stop();
}

} // namespace

// The keys of one block, each with the line it came from.
struct VntAircraftSound::Block
{
    std::map<std::string, std::string> lines;

    bool has(const char* key) const { return lines.count(key) != 0; }
    // A missing key gives an empty string, which loadSample() treats as a failed load.
    std::string text(const char* key) const
    {
        std::string value;
        auto found = lines.find(key);
        if (found != lines.end())
            BtkCfgFile::getString(found->second.c_str(), key, value);
        return value;
    }
    double number(const char* key, double fallback) const
    {
        // The fallback serves both a missing key and a value that can't be parsed. It is assigned
        // again after a failed parse, so the result doesn't depend on what the getter left in
        // value.
        double value = fallback;
        auto found = lines.find(key);
        if (found != lines.end() && !BtkCfgFile::getDouble(found->second.c_str(), key, value))
            value = fallback;
        return value;
    }
    bool flag(const char* key, bool fallback) const
    {
        bool value = fallback;
        auto found = lines.find(key);
        if (found != lines.end() && !BtkCfgFile::getBool(found->second.c_str(), key, value))
            value = fallback;
        return value;
    }
};

VntAircraftSound::VntAircraftSound(VntMixerControl* mixer_) : mixer(mixer_) {}

// The call runs this class's own stop(), as virtual calls in a destructor do, and returns at once
// when the loops are already stopped.
VntAircraftSound::~VntAircraftSound()
{
    logDebug() << "~VntAircraftSound()";
    stop();
}

std::string VntAircraftSound::sampleFolder(const std::string& path)
{
    // A backslash is looked for only when the path has no slash. "planes/a/sound.cfg" gives
    // "planes/a/sound/", and a bare file name gives "./sound/".
    size_t separator = path.rfind('/');
    if (separator == std::string::npos)
        separator = path.rfind('\\');
    const std::string directory = separator == std::string::npos ? "." : path.substr(0, separator);
    return directory + "/sound/";
}

bool VntAircraftSound::initialize(VntFlightContext*, VntAircraft* aircraft, const std::string& path)
{
    logPrintf(LOG_DEBUG, "VntAircraftSound::initialize(%s)", path.c_str());
    BtkCfgFile file(path);
    if (!file.is_open() || file.fail()) {
        logPrintf(LOG_ERROR, "VntAircraftSound: error: failed to load sound config file %s", path.c_str());
        return false;
    }
    filePath = path;
    // Must be set before readFile(), since loadSample() puts this folder in front of each sample
    // name.
    folder = sampleFolder(path);
    if (!readFile(file, aircraft))
        return false;
    VntAircraftControls* controls = aircraft ? aircraft->controls : nullptr;
    // The present gear and flap positions are the starting point, so updateEvents() sounds later
    // changes and not the state the aircraft was loaded in.
    gearDown = controls ? controls->gearDown : false;
    lastFlaps = controls ? static_cast<float>(controls->flaps) : 0.0f;
    airbrakesOpen = false;
    // Requests raised before loading are dropped; otherwise they would sound on the first step.
    creak = crash = release = impactRequest = false;
    running = true;
    return true;
}

// Collects lines up to the block's end. The caller's buffer must hold 512 characters, the size
// passed to getLine(). A key given twice keeps its last line.
bool VntAircraftSound::readBlock(BtkCfgFile& file, char* line, Block& block)
{
    while (file.getLine(line, 512)) {
        if (BtkCfgFile::isBlockEnd(line))
            return true;
        const char* start = line;
        while (*start == ' ' || *start == '\t')
            ++start;
        const char* end = start;
        // The key ends at a blank, a tab or "=", so "gain = 0.6" and "gain=0.6" both give "gain".
        while (*end && *end != ' ' && *end != '\t' && *end != '=')
            ++end;
        // The line is kept from the key onwards, not just the value, because the BtkCfgFile
        // getters are given the key again to read it.
        block.lines[std::string(start, end)] = start;
    }
    return false; // the file ended inside the block: its sounds are still made
}

// Lines that open no known block are passed over. A repeated wind block adds another layer, while
// a repeated one-shot block replaces the earlier sound. A sample that fails to load is logged and
// reading goes on; only a read error returns false.
bool VntAircraftSound::readFile(BtkCfgFile& file, VntAircraft* aircraft)
{
    // The two arrays run in parallel: a name and its sound must stand at the same index.
    static const char* const oneShots[] = {"gear_ext", "gear_ret", "flaps_ext", "airbrakes_ext",
                                           "release",  "crash",    "creak",     "impact"};
    BtkRefPtr<VntSound>* const oneShotSounds[] = {&gearExt, &gearRet, &flapsExt, &airbrakesExt,
                                                  &releaseSound, &crashSound, &creakSound, &impact};
    char line[512];
    while (file.getLine(line, sizeof line)) {
        // A new Block for each line keeps the keys of one block from reaching the next.
        Block block;
        if (file.isBlock(line, "wind")) {
            readBlock(file, line, block);
            if (auto sound = makeAirflow(block, nullptr, nullptr, 0, 1))
                windSounds.push_back(sound);
        } else if (file.isBlock(line, "gear_wind")) {
            readBlock(file, line, block);
            if (auto sound = makeAirflow(block, nullptr, nullptr, 0, 1))
                gearWindSounds.push_back(sound);
        } else if (file.isBlock(line, "airbrake_wind")) {
            readBlock(file, line, block);
            if (auto sound = makeAirflow(block, "airbrake_min", "airbrake_max", 0, 1))
                airbrakeSounds.push_back(sound);
        } else if (file.isBlock(line, "slip_wind")) {
            readBlock(file, line, block);
            // Sideslip is compared in degrees: by default silent up to 5 and at full share from
            // 15.
            if (auto sound = makeAirflow(block, "beta_min", "beta_max", 5, 15))
                sideslipSounds.push_back(sound);
        } else if (file.isBlock(line, "stall_wind")) {
            readBlock(file, line, block);
            if (auto sound = makeAirflow(block, "alpha_min", "alpha_max", 10, 20))
                stallSounds.push_back(sound);
        } else if (file.isBlock(line, "vario")) {
            readBlock(file, line, block);
            makeVario(block);
        } else if (file.isBlock(line, "gear_part")) {
            readBlock(file, line, block);
            makeGearPart(block, aircraft);
        } else if (file.isBlock(line, "engine_part")) {
            readBlock(file, line, block);
            makeEngine(block);
        } else {
            for (size_t i = 0; i < sizeof oneShots / sizeof oneShots[0]; ++i) {
                if (!file.isBlock(line, oneShots[i]))
                    continue;
                readBlock(file, line, block);
                // One-shots keep the gain and pitch given here, as updateEvents() does no more
                // than start them.
                if (auto sample = loadSample(block.text("sample")))
                    *oneShotSounds[i] = makeSound(sample, false, block.number("gain", 0.7), block.number("pitch", 1.0));
                break;
            }
        }
    }
    // The loop ends the same way at the end of the file and on a read error, so the two are told
    // apart here.
    if (file.readFailed()) {
        logPrintf(LOG_ERROR, "VntAircraftSound: error: failed to load sound config file %s", filePath.c_str());
        return false;
    }
    return true;
}

BtkRefPtr<VntSample> VntAircraftSound::loadSample(const std::string& name) const
{
    const std::string path = folder + name;
    BtkRefPtr<VntSample> sample = new VntSample;
    // An empty name is refused before loading, because the path would then be the folder itself.
    if (name.empty() || !sample->load(path)) {
        logPrintf(LOG_ERROR, "VntAircraftSound: error: failed to load sound file %s", path.c_str());
        return nullptr;
    }
    return sample;
}

BtkRefPtr<VntSound> VntAircraftSound::makeSound(const BtkRefPtr<VntSample>& sample, bool looping, double gain,
                                                double pitch)
{
    BtkRefPtr<VntSound> sound = new VntSound(sample.get(), mixer.get());
    sound->setLooping(looping);
    sound->setGain(static_cast<float>(gain));
    sound->setPitch(static_cast<float>(pitch));
    return sound;
}

// Builds a loop whose gain follows speed and, when second keys are given, a second quantity as
// well. Returns null when the sample fails, and the caller then leaves the sound out.
BtkRefPtr<VntSoundInterpolator> VntAircraftSound::makeAirflow(const Block& block, const char* secondMin,
                                                              const char* secondMax, double secondMinDefault,
                                                              double secondMaxDefault)
{
    BtkRefPtr<VntSample> sample = loadSample(block.text("sample"));
    if (!sample)
        return nullptr;
    BtkRefPtr<VntSoundInterpolator> sound = new VntSoundInterpolator(sample.get(), mixer.get());
    sound->setLooping(true);
    sound->inMin = static_cast<float>(block.number("speed_min", 0.0));
    sound->inMax = static_cast<float>(block.number("speed_max", 0.0));
    if (secondMin) {
        sound->in2Min = static_cast<float>(block.number(secondMin, secondMinDefault));
        sound->in2Max = static_cast<float>(block.number(secondMax, secondMaxDefault));
    }
    // Stored, not applied: updateAirflow() multiplies it into the gain it sets on each step.
    sound->gainScale = static_cast<float>(block.number("gain", 1.0));
    sound->quadratic = block.flag("quad_gain", false);
    return sound;
}

void VntAircraftSound::makeVario(const Block& block)
{
    // A positive limit is pulled down to 0, which keeps the sink tone clear of the lift tone,
    // heard from 0.1 upwards.
    sinkLimit = std::min(0.0, block.number("sink_limit", sinkLimit));
    liftGain = block.number("lift_gain", liftGain);
    sinkGain = block.number("sink_gain", sinkGain);
    varioSpeed = block.number("vario_speed", varioSpeed);
    // Must stay above 0, because updateVario() divides by it in speed command mode. Zero or less
    // becomes 0.05.
    varioSpeed = varioSpeed > 1.0 ? 1.0 : varioSpeed <= 0.0 ? 0.05 : varioSpeed;
    varioBase = block.number("vario_base", varioBase);
    // Must stay above 0 for the 1 / varioBase in the sink pitch; the upper limit of 2 keeps that
    // term at 0.5 or more.
    varioBase = varioBase > 2.0 ? 2.0 : varioBase <= 0.0 ? 0.1 : varioBase;
    if (!block.has("lift_sample"))
        return;
    BtkRefPtr<VntSample> liftSample = loadSample(block.text("lift_sample"));
    if (!liftSample)
        return; // no sink tone without the lift tone either
    lift = makeSound(liftSample, true, liftGain);
    if (block.has("sink_sample"))
        if (BtkRefPtr<VntSample> sinkSample = loadSample(block.text("sink_sample")))
            sink = makeSound(sinkSample, true, sinkGain);
}

void VntAircraftSound::makeGearPart(const Block& block, VntAircraft* aircraft)
{
    GearPartSound entry;
    const std::string name = block.text("name");
    // An unknown name is only a warning. The entry is still added when its samples load, and
    // updateGear() passes over it because part is null.
    entry.part = aircraft ? aircraft->landingGear.findPart(name) : nullptr;
    if (!entry.part)
        std::fprintf(stderr, "VntAircraftSound: Warning: Couldn't find gear part '%s'\n", name.c_str());
    BtkRefPtr<VntSample> rolling = loadSample(block.text("sample"));
    BtkRefPtr<VntSample> contact = loadSample(block.text("contact"));
    // Both samples are needed; with one missing, the gear part gets no sound at all.
    if (!rolling || !contact)
        return;
    entry.rolling = new VntSoundInterpolator(rolling.get(), mixer.get());
    entry.rolling->setLooping(true);
    // Despite their names these two are speeds: the rolling pitch is 0 at pitch_min and 1 at
    // pitch_max.
    entry.rolling->pitchMin = static_cast<float>(block.number("pitch_min", 0.0));
    entry.rolling->pitchMax = static_cast<float>(block.number("pitch_max", 10.0));
    entry.rolling->inMin = static_cast<float>(block.number("speed_min", 0.0));
    entry.rolling->inMax = static_cast<float>(block.number("speed_max", 2.0));
    entry.rolling->gainScale = static_cast<float>(block.number("gain", 0.7));
    entry.contact = makeSound(contact, false, block.number("contact_gain", 0.7), 1.0);
    gearParts.push_back(entry);
}

void VntAircraftSound::makeEngine(const Block& block)
{
    // Propeller speeds divide the pitch: a speed of 0 or less keeps the default.
    struct Rpm { const char* key; double* speed; };
    // The pointers lead to the members, so an accepted value replaces the default in place.
    for (const Rpm& rpm : {Rpm{"idle_rpm", &idleSpeed}, Rpm{"full_rpm", &fullSpeed},
                           Rpm{"startstop_rpm", &startStopSpeed}}) {
        if (!block.has(rpm.key))
            continue;
        // The fallback of 0 sends an unreadable value down the same warning path as a zero or
        // negative one.
        const double value = block.number(rpm.key, 0.0);
        if (value > 0.0)
            *rpm.speed = value * rpmToRadPerS;
        else
            logPrintf(LOG_WARNING, "VntAircraftSound: %s: %s must be above 0, keeping %g rpm", filePath.c_str(),
                      rpm.key, *rpm.speed / rpmToRadPerS);
    }
    idleGain = block.number("idle_gain", idleGain);
    fullGain = block.number("full_gain", fullGain);

    // In order; the first sample that fails ends the block.
    auto sampleOf = [&](const char* key, BtkRefPtr<VntSample>& sample) {
        // An absent key counts as success and leaves sample as it was; only a sample that is named
        // but fails to load returns false.
        if (!block.has(key))
            return true;
        sample = loadSample(block.text(key));
        return sample.valid();
    };
    BtkRefPtr<VntSample> sample;
    // A pylon sample that fails also leaves out the sounds listed below.
    if (!sampleOf("pylon_sample", sample))
        return;
    if (sample) {
        pylon = new VntSoundInterpolator(sample.get(), mixer.get());
        pylon->setLooping(true);
        pylon->inMin = static_cast<float>(block.number("pylon_speed_min", 0.0));
        pylon->inMax = static_cast<float>(block.number("pylon_speed_max", 0.0));
        pylon->gainScale = static_cast<float>(block.number("pylon_gain", 0.7));
    }
    struct Item { const char* key; BtkRefPtr<VntSound>* sound; bool looping; const char* gainKey; };
    // The table order is the loading order, so a failure drops the later entries and keeps the
    // earlier ones. Idle and full have no gain key because updateEngine() sets their gain while
    // they play.
    const Item items[] = {{"idle_sample", &idle, true, nullptr},
                          {"full_sample", &full, true, nullptr},
                          {"start_sample", &start, false, "start_gain"},
                          {"stop_sample", &stopSound, false, "stop_gain"},
                          {"extend_sample", &extend, false, "extend_gain"},
                          {"retract_sample", &retract, false, "retract_gain"},
                          {"seek_sample", &seek, true, "seek_gain"}};
    for (const Item& item : items) {
        // The stop sound is considered only when the block names a start sound too.
        if (item.sound == &stopSound && !block.has("start_sample"))
            continue;
        // Without the reset, an item whose key is absent would be built from the previous item's
        // sample.
        sample.reset();
        if (!sampleOf(item.key, sample))
            return;
        if (sample)
            *item.sound = makeSound(sample, item.looping, item.gainKey ? block.number(item.gainKey, 0.7) : 1.0);
    }
}

// Derives the shared inputs and runs the steps. For an aircraft that isn't viewed it only calls
// stop(), which costs little once the loops are silent.
void VntAircraftSound::update(VntAircraft* aircraft, VntFlightContext* flight)
{
    if (!aircraft || !flight || flight->viewAircraft != aircraft) {
        stop();
        return;
    }
    // Set before the steps start any loop, because stop() returns early while this is false.
    running = true;
    const bool active = aircraft->active;
    // Speeds in the airflow and pylon blocks are in km/h, so 30 m/s arrives as 108. An inactive
    // aircraft counts as standing still.
    const double v = active ? 3.6 * aircraft->trueAirspeed : 0.0;
    VntAircraftControls* controls = aircraft->controls;
    const double airbrake = active && controls ? controls->airbrakes : 0.0;
    // The sign is dropped, so slipping to either side sounds the same; the degrees match beta_min
    // and beta_max.
    const double beta = active ? std::fabs(aircraft->beta) * radToDeg : 0.0;
    const double alpha = active ? std::fabs(aircraft->alpha) * radToDeg : 0.0;
    const double s = active ? aircraft->localVelocity.length() : 0.0;
    updateAirflow(v, airbrake, beta, alpha, controls && controls->gearDown);
    if (aircraft->engine)
        updateEngine(aircraft, v);
    updateGear(s);
    updateVario(aircraft, s);
    updateEvents(aircraft, airbrake);
}

// Sets the gain of the airflow loops. Wind, airbrake, sideslip and stall loops keep running at
// gain 0 when their range isn't reached; only the gear wind is stopped, when the gear is up.
void VntAircraftSound::updateAirflow(double v, double airbrake, double beta, double alpha, bool gearDownNow)
{
    auto speedGain = [v](VntSoundInterpolator& sound) {
        return shaped(sound, normalised(v, sound.inMin, sound.inMax));
    };
    for (auto& sound : windSounds) {
        startIfSilent(*sound);
        sound->setGain(static_cast<float>(speedGain(*sound) * sound->gainScale));
    }
    struct Second { std::vector<BtkRefPtr<VntSoundInterpolator>>* sounds; double x; };
    for (const Second& second : {Second{&airbrakeSounds, airbrake}, Second{&sideslipSounds, beta},
                                 Second{&stallSounds, alpha}}) {
        for (auto& sound : *second.sounds) {
            startIfSilent(*sound);
            // The two ramps multiply, so both speed and the second quantity must be in range. At
            // 10 degrees of slip in 5 to 15 and half the speed range, the share is 0.25; with
            // quad_gain each ramp is squared first, giving 0.0625.
            const double n2 = shaped(*sound, normalised(second.x, sound->in2Min, sound->in2Max));
            sound->setGain(static_cast<float>(n2 * speedGain(*sound) * sound->gainScale));
        }
    }
    for (auto& sound : gearWindSounds) {
        if (gearDownNow) {
            startIfSilent(*sound);
            sound->setGain(static_cast<float>(speedGain(*sound) * sound->gainScale));
        } else {
            stopIfPlaying(sound.get());
        }
    }
}

// Speeds here are rad/s: the idle loop needs more than 30 rpm (pi), the full loop more than 10 (pi
// / 3), and the start and stop sounds switch at 5 (pi / 6).
void VntAircraftSound::updateEngine(VntAircraft* aircraft, double v)
{
    const VntEngineModel& engine = *aircraft->engine;
    const double omega = engine.propSpeed;
    if (pylon) {
        // The pylon loop runs while the mast is at least partly out; its gain then follows
        // airspeed.
        if (pylon->play && engine.mastExtension == 0.0)
            pylon->stop();
        else if (!pylon->play && engine.mastExtension > 0.0)
            pylon->start();
        pylon->setGain(static_cast<float>(shaped(*pylon, normalised(v, pylon->inMin, pylon->inMax)) * pylon->gainScale));
    }
    if (idle) {
        if (omega > pi) {
            startIfSilent(*idle);
            idle->setPitch(static_cast<float>(omega / idleSpeed));
            // The gain grows with propeller speed up to 10 pi rad/s, or 300 rpm, and stays at
            // idleGain above that. At 150 rpm it is half of idleGain.
            idle->setGain(static_cast<float>(std::min(idleGain, idleGain * omega / (10.0 * pi))));
        } else {
            stopIfPlaying(idle.get());
        }
    }
    if (full) {
        if (omega > pi / 3.0) {
            startIfSilent(*full);
            full->setPitch(static_cast<float>(omega / fullSpeed));
            // A rated power of 0 would divide by zero: any power is then full power.
            const double share = engine.nominalPower > 0.0 ? engine.power / engine.nominalPower
                                                           : (engine.power > 0.0 ? 1.0 : 0.0);
            full->setGain(static_cast<float>(share * fullGain));
        } else {
            stopIfPlaying(full.get());
        }
    }
    if (seek) {
        if (engine.propParking && !seek->play)
            seek->start();
        else if (!engine.propParking && seek->play)
            seek->stop();
    }
    // started and stopped are latches that let a sound play once per crossing of the threshold.
    // stopped begins as true, so a propeller at rest after loading makes no stop sound.
    if (start && omega > pi / 6.0 && !started) {
        start->start();
        started = true;
        stopped = false;
    }
    if (stopSound && omega <= pi / 6.0 && !stopped) {
        stopSound->start();
        started = false;
        stopped = true;
    }
    // Holds references, so the loop below changes the members themselves, including the latch of
    // the opposite motion.
    struct Motion { BtkRefPtr<VntSound>& sound; bool moving; bool& played; bool& otherPlayed; };
    for (const Motion& motion : {Motion{extend, engine.mastExtending, extendPlayed, retractPlayed},
                                 Motion{retract, engine.mastRetracting, retractPlayed, extendPlayed}}) {
        if (!motion.sound)
            continue;
        // A mast that stops moving cuts the sound short and re-arms it for the next movement.
        if (!motion.moving) {
            motion.played = false;
            // The latch keeps a sample shorter than the movement from starting again before the
            // mast stops.
            stopIfPlaying(motion.sound.get());
        } else if (!motion.played && !motion.sound->play) {
            motion.sound->start();
            motion.played = true;
            motion.otherPlayed = false;
        }
    }
}

// Drives each gear part from its own compression, so wheels can touch down at different moments.
// The speed s is in m/s.
void VntAircraftSound::updateGear(double s)
{
    for (GearPartSound& entry : gearParts) {
        if (!entry.part || !entry.rolling)
            continue;
        VntSoundInterpolator& rolling = *entry.rolling;
        if (entry.part->compression > 0.0) {
            // A light touch up to 0.05 rolls without the touchdown sound; going deeper plays it
            // once.
            if (!entry.contactPlayed && entry.contact && entry.part->compression > 0.05) {
                entry.contactPlayed = true;
                entry.contact->start();
            }
            startIfSilent(rolling);
            // Not limited above: with the default 0 to 10, a speed of 20 gives pitch 2. Equal
            // bounds become a step to avoid dividing by zero.
            const double pitch = rolling.pitchMax == rolling.pitchMin
                                     ? (s > rolling.pitchMin ? 1.0 : 0.0)
                                     : std::max(0.0, (s - rolling.pitchMin) / (rolling.pitchMax - rolling.pitchMin));
            rolling.setPitch(static_cast<float>(pitch));
            rolling.setGain(static_cast<float>(shaped(rolling, normalised(s, rolling.inMin, rolling.inMax)) *
                                               rolling.gainScale));
        } else {
            stopIfPlaying(&rolling);
            // Lifting off re-arms the contact sound for the next touchdown.
            stopIfPlaying(entry.contact.get());
            entry.contactPlayed = false;
        }
    }
}

// One value c drives both tones, as climb rate or as speed error, so the limits and pitch settings
// apply to both modes.
void VntAircraftSound::updateVario(VntAircraft* aircraft, double s)
{
    VntAircraftControls* controls = aircraft->controls;
    double c = 0.0;
    if (aircraft->active) {
        if (controls && controls->speedCommandMode)
            c = (s - 0.2777778 * aircraft->getSpeedToFlyNetto()) / (varioSpeed * 30.0);
        else
            c = aircraft->vario;
    }
    // Limits the pitch the tones can reach; with the defaults the lift tone ends at 10 * 0.2 + 1 =
    // 3.
    c = std::max(-10.0, std::min(10.0, c));
    const double volume = controls ? controls->varioVolume : 0.5;
    if (lift) {
        if (c < 0.1) {
            stopIfPlaying(lift.get());
        } else {
            startIfSilent(*lift);
            lift->setPitch(static_cast<float>(c * varioSpeed + varioBase));
            lift->setGain(static_cast<float>(volume * liftGain));
        }
    }
    if (sink) {
        if (c > sinkLimit) {
            stopIfPlaying(sink.get());
        } else {
            startIfSilent(*sink);
            // Mirrors the lift pitch as a reciprocal, so stronger sink sounds lower but never
            // reaches 0. With the defaults, c = -2 gives d = 1.4 and a pitch of about 0.71.
            const double d = 1.0 / varioBase - c * varioSpeed;
            // Settings from makeVario() keep d at 0.5 or more; the test covers members set
            // directly, and the last pitch then stays.
            if (std::fabs(d) > 0.01)
                sink->setPitch(static_cast<float>(1.0 / d));
            sink->setGain(static_cast<float>(volume * sinkGain));
        }
    }
}

void VntAircraftSound::updateEvents(VntAircraft* aircraft, double airbrake)
{
    VntAircraftControls* controls = aircraft->controls;
    const bool gearNow = controls && controls->gearDown;
    // Updating gearDown here makes the next test false, so one change can't play both gear sounds.
    if (gearExt && gearNow != gearDown && gearNow) {
        gearExt->start();
        gearDown = gearNow;
    }
    if (gearRet && gearNow != gearDown && !gearNow) {
        gearRet->start();
        gearDown = gearNow;
    }
    const float flaps = controls ? static_cast<float>(controls->flaps) : 0.0f;
    if (flapsExt && flaps != lastFlaps) {
        // Flaps moving over several steps don't restart the sample while it plays; movement in
        // either direction sounds.
        startIfSilent(*flapsExt);
        lastFlaps = flaps;
    }
    if (airbrakesExt) {
        // Sounds on leaving 0 and on returning to exactly 0; movements between open positions are
        // silent.
        if (airbrake > 0.0 && !airbrakesOpen) {
            airbrakesExt->start();
            airbrakesOpen = true;
        } else if (airbrake == 0.0 && airbrakesOpen) {
            airbrakesExt->start();
            airbrakesOpen = false;
        }
    }
    struct Request { BtkRefPtr<VntSound>& sound; bool& requested; };
    for (const Request& request : {Request{releaseSound, release}, Request{crashSound, crash},
                                   Request{creakSound, creak}, Request{impact, impactRequest}}) {
        // A request is cleared only when its sound starts, so one made while the sample still
        // plays waits for it to end.
        if (request.sound && request.requested && !request.sound->play) {
            request.sound->start();
            request.requested = false;
        }
    }
}

// Silences the loops only; one-shots such as touchdown or release are left to run out.
void VntAircraftSound::stop()
{
    if (!running)
        return;
    logDebug() << "VntAircraftSound: stopping sounds...";
    for (auto* list : {&windSounds, &sideslipSounds, &stallSounds, &airbrakeSounds, &gearWindSounds})
        for (auto& sound : *list)
            sound->stop();
    for (GearPartSound& entry : gearParts)
        if (entry.rolling)
            entry.rolling->stop();
    if (pylon)
        pylon->stop();
    for (VntSound* sound : {idle.get(), full.get(), seek.get(), lift.get(), sink.get()})
        if (sound)
            sound->stop();
    // Makes further calls return at once until update() or initialize() sets it again.
    running = false;
    logDebug() << "VntAircraftSound: - ok";
}
