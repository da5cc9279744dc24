// The panel file reader of VntInstrumentPanel.
#include "instruments/VntInstrumentPanel.h"

#include "aircraft/VntAircraftVisual.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkCfgFile.h"
#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "engine/GngGL.h"
#include "instruments/VntAirspeedInd.h"
#include "instruments/VntAltimeter.h"
#include "instruments/VntAttitudeIndicator.h"
#include "instruments/VntCAI302.h"
#include "instruments/VntCommRadio.h"
#include "instruments/VntCompass.h"
#include "instruments/VntDigitalScreen.h"
#include "instruments/VntEDCS.h"
#include "instruments/VntFuelGauge.h"
#include "instruments/VntGPSNav.h"
#include "instruments/VntGMeter.h"
#include "instruments/VntLNAV.h"
#include "instruments/VntOilTempGauge.h"
#include "instruments/VntPDA.h"
#include "instruments/VntTachometer.h"
#include "instruments/VntTurnSlipIndicator.h"
#include "instruments/VntVariometer.h"
#include "instruments/VntYawString.h"
#include "navdata/VntOptions.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightModule.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr double degToRad = 0.017453292519943295;

// Two section words can share a kind: variometer and lnav_vario both build a Variometer, and
// buildSection tells them apart by the word.
enum class Kind
{
    Altimeter, Attitude, Compass, Airspeed, Tachometer, Fuel, OilTemp, Variometer, Cai302, GMeter, Pda, Lnav,
    GpsNav, Radio, TurnSlip, YawString, Edcs
};

// What a section word builds and how its messages name it.
struct KindInfo
{
    // Selects the case in buildSection and the kind-specific keys in sectionValue.
    Kind kind;
    const char* word;
    // Without render-to-texture, buildSection skips such a section and still reports success, so
    // the rest of the panel is built. The cai302 has a screen as well but is not marked here, so
    // it is built either way.
    bool glass;       // needs render-to-texture
    // Where this is false, a "units" line has no effect and the section is built for both unit
    // systems.
    bool readsUnits;
    // When set, args and vals must end up equally long, and mismatch must not be null because
    // buildSection prints it.
    bool hasTable;    // args and vals
    // False for yaw_string alone, which is built at 0 0 0 when its section gives no pos.
    bool needsPos;
    const char* what;     // "Missing position for <what>!"
    const char* mismatch; // "<mismatch> table mismatch!"
    const char* failed;   // "<failed> init failed!" (two of them carry no blank)
    // Null for a kind without a range. sectionValue tests only this one before using both, so a
    // row that sets lowKey must set highKey too.
    const char* lowKey;   // the section's range keys and their defaults
    const char* highKey;
    // Copied into the section before its lines are read, so a key in the file overrides them one
    // at a time. For the three variometer words both are positive magnitudes, and buildSection
    // negates the low one.
    double lowDefault, highDefault;
};

// In the order sections are recognised.
const KindInfo kinds[] = {
    {Kind::Altimeter, "altimeter", false, true, false, true, "altimeter", nullptr, "Altimeter init failed!", nullptr,
     nullptr, 0, 0},
    {Kind::Attitude, "attitude_indicator", false, false, false, true, "attitude_indicator", nullptr,
     "AttitudeIndicator init failed!", "min_pitch", "max_pitch", -30.0, 30.0},
    {Kind::Compass, "compass", false, false, false, true, "compass", nullptr, "Compass init failed!", nullptr,
     nullptr, 0, 0},
    {Kind::Airspeed, "airspeed", false, true, true, true, "airspeed indicator", "Airspeed", "Airspeed init failed!",
     "min_speed", "max_speed", 0.0, 250.0},
    {Kind::Tachometer, "tachometer", false, true, true, true, "tachometer indicator", "Tachometer",
     "Tachometer init failed!", "min_rpm", "max_rpm", 0.0, 250.0},
    {Kind::Fuel, "fuel", false, false, true, true, "fuel indicator", "Fuel", "Fuel init failed!", nullptr, nullptr, 0,
     0},
    {Kind::OilTemp, "oil_temp", false, false, false, true, "oil temp indicator", nullptr, "Oil temp init failed!",
     "min_temp", "max_temp", 40.0, 120.0},
    {Kind::Variometer, "variometer", false, true, true, true, "variometer", "Variometer", "Variometer init failed!",
     "max_sink", "max_lift", 5.0, 5.0},
    {Kind::Variometer, "lnav_vario", false, true, true, true, "variometer", "Variometer", "Variometer init failed!",
     "max_sink", "max_lift", 5.0, 5.0},
    {Kind::Cai302, "cai302", false, true, true, true, "variometer", "Variometer", "Variometer init failed!",
     "max_sink", "max_lift", 5.0, 5.0},
    {Kind::GMeter, "g_meter", false, false, true, true, "g meter", "G Meter", "G meter init failed!", "min", "max",
     -5.0, 5.0},
    {Kind::Pda, "pda", true, false, false, true, "PDA", nullptr, "PDA init failed!", nullptr, nullptr, 0, 0},
    {Kind::Lnav, "lnav", true, false, false, true, "L-NAV", nullptr, "L-NAVinit failed!", nullptr, nullptr, 0, 0},
    {Kind::GpsNav, "gps-nav", true, false, false, true, "GPS navigator", nullptr, "GPS navigator init failed!",
     nullptr, nullptr, 0, 0},
    {Kind::Radio, "radio", true, false, false, true, "radio", nullptr, "Radio init failed!", nullptr, nullptr, 0, 0},
    {Kind::TurnSlip, "turn_slip", false, false, false, true, "turn/slip", nullptr, "Turn/Slip init failed!", nullptr,
     nullptr, 0, 0},
    {Kind::YawString, "yaw_string", false, false, false, false, "yaw string", nullptr, "Yaw string init failed!",
     nullptr, nullptr, 0, 0},
    {Kind::Edcs, "edcs", true, false, false, true, "EDCS", nullptr, "EDCSinit failed!", nullptr, nullptr, 0, 0},
};

// Rotations about one axis (degrees), as the panel file's transform lines build them.
GngMatrix axisRotation(int axis, double degrees)
{
    // The two axes after the given one, in cyclic order, span the plane that turns. For axis 1
    // (y), i is 2 and j is 0, so the sines land at (2,0) and (0,2) with the sign of a right-handed
    // turn. The other elements keep what a new GngMatrix holds.
    const double t = degrees * degToRad;
    const float c = float(std::cos(t)), s = float(std::sin(t));
    GngMatrix m;
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    m.at(i, i) = c;
    m.at(i, j) = -s;
    m.at(j, i) = s;
    m.at(j, j) = c;
    // The elements are written one by one, so the matrix has to be told here that it is a
    // rotation.
    m.kind = GngKind::rotation;
    return m;
}

GngMatrix translation(const std::vector<double>& v)
{
    // Reads three elements without a check; callers pass only lists that triple has accepted.
    GngMatrix m;
    m.makeTranslation(float(v[0]), float(v[1]), float(v[2]));
    return m;
}

void multiplyRight(GngMatrix& target, const GngMatrix& m)
{
    // The new matrix goes on the right, so it acts in the frame that the earlier lines made. This
    // is why the order of lines in the file matters: a translate after rotate_z = 90 moves along
    // the turned axes. The target is both operand and result of the call.
    target.multiply(target, m);
}

// Numbers of a key: a bracketed list, or plain numbers after "=".
bool numbers(BtkCfgFile& file, char* line, const char* key, std::vector<double>& out)
{
    // A line with another key returns before out is touched, so testing "vals" against an "args"
    // line cannot wipe a table already read.
    if (!BtkCfgFile::matchKey(line, key))
        return false;
    if (std::strchr(line, '['))
        return file.getDoubleArray(line, key, out);
    out.clear();
    const char* text = std::strchr(line, '=');
    if (!text)
        return false;
    ++text;
    // strtod skips leading blanks and leaves end at the start when it finds no number, which ends
    // the loop. "= 0 50 100" gives three values, but "= 0, 50" gives only the 0, as the comma
    // stops it. A key with no number after "=" still counts as read, with an empty list.
    for (;;) {
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (end == text)
            break;
        out.push_back(value);
        text = end;
    }
    return true;
}

bool triple(BtkCfgFile& file, char* line, const char* key, std::vector<double>& out)
{
    // Values after the third are accepted and ignored. With fewer than three the line counts as
    // not matched, and the caller goes on to try its other keys.
    return numbers(file, line, key, out) && out.size() >= 3;
}

// One of the five transform lines of the top level; applied to the matrix.
bool topLevelTransform(BtkCfgFile& file, char* line, GngMatrix& m)
{
    // Returns true only when the line was one of the transforms and has been applied. The caller
    // must then call dirtyBound, since only the bare matrix is known here.
    std::vector<double> v;
    double angle = 0;
    if (triple(file, line, "rotate", v)) {
        GngMatrix r;
        // makeRotation takes radians, whereas axisRotation below converts from degrees itself.
        r.makeRotation(v[0] * degToRad, v[1] * degToRad, v[2] * degToRad);
        multiplyRight(m, r);
        return true;
    }
    static const char* axisKeys[3] = {"rotate_x", "rotate_y", "rotate_z"};
    for (int axis = 0; axis < 3; ++axis)
        if (BtkCfgFile::getDouble(line, axisKeys[axis], angle)) {
            multiplyRight(m, axisRotation(axis, angle));
            return true;
        }
    if (triple(file, line, "translate", v)) {
        multiplyRight(m, translation(v));
        return true;
    }
    return false;
}

bool renderToTexture(const VntOptions& options)
{
    // The user's option and the graphics driver must both allow it; either alone turns the glass
    // instruments off.
    return options.use_fbo && GngGL::hasFramebufferObject();
}

} // namespace

// What one section has said so far. The members start at the values used when a key is absent;
// initialize then sets info, target and the range defaults before any line is read.
struct VntInstrumentPanel::Section
{
    const KindInfo* info = nullptr;
    float pos[3] = {0, 0, 0};
    // Kept apart from pos because 0 0 0 is a valid position and could not stand for a missing one.
    bool posSeen = false;
    std::string file;
    bool fileSeen = false;
    // unitsImperial means something only when unitsGiven is set; a section without a units line
    // suits both systems.
    bool unitsGiven = false, unitsImperial = false;
    // Product of the section's own rot_x, rot_y, rot_z and translate lines in file order, put onto
    // the instrument's matrix after it has been built.
    GngMatrix local;
    // The panel itself, unless a parent line names a group found in the cockpit model.
    GngGroup* target = nullptr;
    double width = 1.0, height = 1.0, size = 1.0;
    // For variometers low is the sink limit as a positive number, as written in the file.
    double low = 0.0, high = 0.0, pitchScale = 0.1;
    std::vector<double> args, vals;
    float screenPos[3] = {0, 0, 0};
    double screenWidth = 0.5, screenHeight = 0.5;
    double turnSeconds = 60.0, ballScale = 2.0;
    double length = 0.1;
    int segmentCount = 1;
};

// Works in one pass: top-level transforms change the panel's matrix as they come, and each known
// section is read whole, checked against the unit system and built before the next line. Links
// between instruments and the dock settings follow only after the whole file has been read, so an
// earlier failure returns without them.
bool VntInstrumentPanel::initialize(const std::string& path, VntFlightContext* flight, VntAircraftVisual* interior)
{
    logPrintf(LOG_DEBUG, "VntInstrumentPanel::initialize(%s)", path.c_str());
    BtkCfgFile file(path);
    if (!file.is_open() || file.fail()) {
        logPrintf(LOG_ERROR, "VntInstrumentPanel: couldn't open panel config file %s", path.c_str());
        return false;
    }
    flight_ = flight;
    interior_ = interior;
    // Stands in for the options when there is no flight. It must live as long as the function,
    // because options may refer to it.
    const VntOptions defaults;
    const VntOptions& options = flight ? flight->getOptions() : defaults;
    // Cleared so that the linking at the end joins only instruments built from this file.
    lnavVario_ = nullptr;
    lnav_ = nullptr;
    gpsNav_ = nullptr;
    // A setting shared by all digital screens, so the panel initialized last decides it.
    VntDigitalScreen::fboOption = options.use_fbo;
    // readSection and commonKey get this as a bare pointer, and readSection passes
    // continuationSize to getLine, so the buffer must not be made smaller than that.
    char line[BtkCfgFile::continuationSize];
    while (file.getLine(line, sizeof line)) {
        if (topLevelTransform(file, line, matrix)) {
            dirtyBound();
            continue;
        }
        // The first matching word wins, in table order. A line that opens no known section is
        // skipped without a message.
        const KindInfo* opened = nullptr;
        for (const KindInfo& info : kinds)
            if (file.isBlock(line, info.word)) {
                opened = &info;
                break;
            }
        if (!opened)
            continue;
        Section section;
        section.info = opened;
        section.target = this;
        section.low = opened->lowDefault;
        section.high = opened->highDefault;
        if (!readSection(file, line, section))
            break; // cut off by the end of the file
        // The value 1 of options.units is imperial. With it, "units = us" is built and "units =
        // metric" is skipped, as is any other word, since everything but "imperial" and "us"
        // counts as metric. The test comes before buildSection, so a section for the other system
        // cannot fail the panel through a missing pos or file.
        if (section.unitsGiven && section.unitsImperial != (options.units == 1))
            continue;
        // One bad section ends the reading: later sections are not built and a flight computer
        // already made stays unlinked.
        if (!buildSection(section, options))
            return false;
    }
    // getLine also ends the loop on a read error, so a plain end of file has to be told from one
    // here.
    if (file.readFailed()) {
        logPrintf(LOG_ERROR, "VntInstrumentPanel: couldn't read the whole panel file %s", path.c_str());
        return false;
    }
    // Done after the loop so that lnav, lnav_vario and gps-nav may stand in any order in the file.
    // Either pointer handed over may be null when its section is absent or was skipped. With
    // several lnav sections only the last is linked.
    if (lnav_) {
        lnav_->setVario(lnavVario_.get());
        lnav_->setGPSNav(gpsNav_.get());
    }
    // Any text other than "bottom" and "top", an empty one included, selects the corners.
    if (options.instrument_dock_mode == "bottom")
        layout = Bottom;
    else if (options.instrument_dock_mode == "top")
        layout = Top;
    else
        layout = Corners;
    // Zero or a negative size leaves dockWidth as it was, 5.0 unless someone has changed it.
    if (options.instrument_dock_size > 0.0)
        dockWidth = options.instrument_dock_size;
    return true;
}

// Each line is offered to the common keys, then to those of the kind, and last to the panel's
// transforms. So "translate" with three numbers moves this instrument, while "rotate_x" inside a
// section turns the whole panel. Such a turn stays even if the section is then skipped for its
// units. A line nobody takes is dropped silently.
bool VntInstrumentPanel::readSection(BtkCfgFile& file, char* line, Section& s)
{
    while (file.getLine(line, BtkCfgFile::continuationSize)) {
        if (BtkCfgFile::isBlockEnd(line))
            return true;
        if (commonKey(file, line, s) || sectionValue(file, line, s))
            continue;
        // A line the section does not know counts as a line of the top level.
        if (topLevelTransform(file, line, matrix))
            dirtyBound();
    }
    return false;
}

// Returns true when the line is used up, which keeps it from sectionValue and from the panel's own
// transforms. A repeated pos, file or units line replaces the earlier one, while translate and
// rot_ lines add up.
bool VntInstrumentPanel::commonKey(BtkCfgFile& file, char* line, Section& s)
{
    std::vector<double> v;
    double angle = 0;
    std::string text;
    if (triple(file, line, "pos", v)) {
        for (int i = 0; i < 3; ++i)
            s.pos[i] = float(v[i]);
        s.posSeen = true;
        return true;
    }
    if (BtkCfgFile::getString(line, "file", text)) {
        s.file = text;
        s.fileSeen = true;
        return true;
    }
    if (BtkCfgFile::getString(line, "parent", text)) {
        // The quotes let a group name contain blanks; they are removed only as a pair, so a name
        // with a single quote is looked up as written.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        // The cockpit model's group of that name, when there is one.
        GngNode* found = interior_ && interior_->root ? interior_->root->findByName(text) : nullptr;
        // The cast of a null or of a node that is no group gives null, and the instrument then
        // stays under the panel. The line counts as read in either case, without a message.
        if (auto* group = dynamic_cast<GngGroup*>(found))
            s.target = group;
        return true;
    }
    if (triple(file, line, "translate", v)) {
        // Collected in local rather than in pos, because pos goes to the instrument's initialize
        // and this is applied afterwards.
        multiplyRight(s.local, translation(v));
        return true;
    }
    static const char* axisKeys[3] = {"rot_x", "rot_y", "rot_z"};
    for (int axis = 0; axis < 3; ++axis)
        if (BtkCfgFile::getDouble(line, axisKeys[axis], angle)) {
            multiplyRight(s.local, axisRotation(axis, angle));
            return true;
        }
    if (s.info->readsUnits && BtkCfgFile::getString(line, "units", text)) {
        s.unitsGiven = true;
        s.unitsImperial = strcasecmp(text.c_str(), "imperial") == 0 || strcasecmp(text.c_str(), "us") == 0;
        return true;
    }
    return false;
}

// Reads the keys that depend on the kind. The order of the tests matters little except for the two
// early returns, which keep compass and yaw_string from the width and height keys that the other
// kinds share.
bool VntInstrumentPanel::sectionValue(BtkCfgFile& file, char* line, Section& s)
{
    const KindInfo& info = *s.info;
    // The cai302 takes the screen keys like the glass instruments, although it does not depend on
    // render-to-texture.
    const bool screen = info.glass || info.kind == Kind::Cai302;
    std::vector<double> v;
    if (info.kind == Kind::Compass)
        return BtkCfgFile::getDouble(line, "size", s.size);
    if (info.kind == Kind::YawString)
        return BtkCfgFile::getDouble(line, "length", s.length) || BtkCfgFile::getInt(line, "num_segs", s.segmentCount);
    if (BtkCfgFile::getDouble(line, "width", s.width) || BtkCfgFile::getDouble(line, "height", s.height))
        return true;
    // The key names come from the table, so one line serves min_speed, min_rpm, max_sink and the
    // others.
    if (info.lowKey && (BtkCfgFile::getDouble(line, info.lowKey, s.low) || BtkCfgFile::getDouble(line, info.highKey, s.high)))
        return true;
    if (info.kind == Kind::Attitude && BtkCfgFile::getDouble(line, "pitch_scale", s.pitchScale))
        return true;
    if (info.hasTable && (numbers(file, line, "args", s.args) || numbers(file, line, "vals", s.vals)))
        return true;
    if (screen && triple(file, line, "screen_pos", v)) {
        for (int i = 0; i < 3; ++i)
            s.screenPos[i] = float(v[i]);
        return true;
    }
    if (screen && (BtkCfgFile::getDouble(line, "screen_width", s.screenWidth) ||
                   BtkCfgFile::getDouble(line, "screen_height", s.screenHeight)))
        return true;
    if (info.kind == Kind::TurnSlip)
        return BtkCfgFile::getDouble(line, "turn_seconds", s.turnSeconds) ||
               BtkCfgFile::getDouble(line, "ball_scale", s.ballScale);
    return false;
}

// Checks the section, creates the instrument, and hangs it in the scene only when its initialize
// succeeds. False makes initialize give up on the file; true can also mean that the section was
// left out for want of render-to-texture.
bool VntInstrumentPanel::buildSection(Section& s, const VntOptions& options)
{
    const KindInfo& info = *s.info;
    const std::string prefix = "VntInstrumentPanel error: ";
    if (info.needsPos && !s.posSeen) {
        logError() << prefix << "Missing position for " << info.what << "!";
        return false;
    }
    if (!s.fileSeen) {
        logError() << prefix << "Missing filename for " << info.what << "!";
        return false;
    }
    // Each display value in args pairs with the angle at the same place in vals. Two empty lists
    // pass as well, so a section may leave out both but not just one.
    if (info.hasTable && s.args.size() != s.vals.size()) {
        logError() << prefix << info.mismatch << " table mismatch!";
        return false;
    }
    // Comes after the checks above, so a glass section with no pos or file is an error even where
    // it would not be built.
    if (info.glass && !renderToTexture(options))
        return true;
    // The model stays below the data folder's "instruments", whatever the file names.
    std::string path;
    if (!Btk::confinedPath(Btk::dataDir + "/instruments", s.file, path)) {
        logError() << prefix << info.failed;
        return false;
    }
    // Takes hold of the new instrument before its initialize runs, so one that fails is released
    // when this function returns.
    BtkRefPtr<VntInstrument> built;
    bool ok = false;
    switch (info.kind) {
    case Kind::Altimeter: {
        auto* gauge = new VntAltimeter(scene());
        built = gauge;
        ok = gauge->initialize(path, s.pos, s.width, s.height);
        break;
    }
    case Kind::Attitude: {
        auto* gauge = new VntAttitudeIndicator(scene());
        built = gauge;
        ok = gauge->initialize(path, s.pos, s.width, s.height);
        // The limits are plain members here rather than arguments of initialize, so they are set
        // once the model has loaded.
        if (ok) {
            gauge->minimumPitch = s.low;
            gauge->maximumPitch = s.high;
            gauge->pitchScale = s.pitchScale;
        }
        break;
    }
    case Kind::Compass: {
        auto* gauge = new VntCompass(scene());
        built = gauge;
        ok = gauge->initialize(path, s.pos, s.size);
        break;
    }
    case Kind::Airspeed: {
        auto* gauge = new VntAirspeedInd(scene());
        built = gauge;
        ok = gauge->initialize(path, s.pos, s.width, s.height, s.args, s.vals, s.low, s.high);
        break;
    }
    case Kind::Tachometer: {
        auto* gauge = new VntTachometer(scene());
        built = gauge;
        ok = gauge->initialize(path, s.pos, s.width, s.height, s.args, s.vals, s.low, s.high);
        break;
    }
    case Kind::Fuel: {
        auto* gauge = new VntFuelGauge(scene());
        built = gauge;
        ok = gauge->initialize(path, s.pos, s.width, s.height);
        break;
    }
    case Kind::OilTemp: {
        auto* gauge = new VntOilTempGauge(scene());
        built = gauge;
        ok = gauge->initialize(path, s.pos, s.width, s.height, s.low, s.high);
        break;
    }
    case Kind::Variometer: {
        auto* gauge = new VntVariometer(scene());
        built = gauge;
        // The file gives sink as a positive number and the gauge takes a signed range: the
        // defaults 5 and 5 become -5 to 5.
        ok = gauge->initialize(path, s.pos, s.width, s.height, s.args, s.vals, -s.low, s.high);
        // A plain variometer is never offered to the flight computer, and of several lnav_vario
        // sections the last one built is kept.
        if (ok && std::strcmp(info.word, "lnav_vario") == 0)
            lnavVario_ = gauge;
        break;
    }
    case Kind::GMeter: {
        auto* gauge = new VntGMeter(scene());
        built = gauge;
        ok = gauge->initialize(path, s.pos, s.width, s.height, s.args, s.vals, s.low, s.high);
        break;
    }
    case Kind::TurnSlip: {
        auto* gauge = new VntTurnSlipIndicator(scene());
        built = gauge;
        ok = gauge->initialize(path, s.pos, s.width, s.height, s.turnSeconds, s.ballScale);
        break;
    }
    case Kind::YawString: {
        auto* gauge = new VntYawString(scene());
        built = gauge;
        ok = gauge->initialize(path, s.pos, s.length, s.segmentCount);
        break;
    }
    case Kind::Edcs: {
        auto* display = new VntEDCS(scene());
        built = display;
        ok = display->initialize(path, s.pos, s.width, s.height, s.screenPos, s.screenWidth, s.screenHeight);
        break;
    }
    case Kind::Cai302: {
        auto* gauge = new VntCAI302(scene());
        built = gauge;
        // As for the variometer, the low limit is negated here.
        ok = gauge->initialize(path, s.pos, s.width, s.height, s.args, s.vals, -s.low, s.high, s.screenPos,
                               s.screenWidth, s.screenHeight);
        break;
    }
    case Kind::Pda: {
        auto* display = new VntPDA(scene());
        built = display;
        VntFlightModule* screen = VntInstrument::flightScreen(flight_);
        // The map screen is null when there is no flight screen or it has no application, and the
        // PDA is still initialized with it.
        ok = display->initialize(path, s.pos, s.width, s.height, s.screenPos, s.screenWidth, s.screenHeight,
                                 screen && screen->application ? screen->application->mapScreen : nullptr);
        break;
    }
    case Kind::Radio: {
        auto* radio = new VntCommRadio(scene());
        built = radio;
        ok = radio->initialize(path, s.pos, s.width, s.height, s.screenPos, s.screenWidth, s.screenHeight,
                               VntInstrument::flightScreen(flight_));
        break;
    }
    case Kind::Lnav: {
        auto* computer = new VntLNAV(scene());
        built = computer;
        ok = computer->initialize(path, s.pos, s.width, s.height, s.screenPos, s.screenWidth, s.screenHeight);
        // Remembered only on success; its vario and navigator are set at the end of initialize,
        // when all sections have been read.
        if (ok)
            lnav_ = computer;
        break;
    }
    case Kind::GpsNav: {
        auto* navigator = new VntGPSNav(scene());
        built = navigator;
        VntFlightModule* screen = VntInstrument::flightScreen(flight_);
        // Without a flight screen or application the navigator gets an empty folder name.
        const std::string scenery = screen && screen->application ? screen->application->sceneryFolder() : "";
        ok = navigator->initialize(path, s.pos, s.width, s.height, s.screenPos, s.screenWidth, s.screenHeight,
                                   scenery);
        if (ok)
            gpsNav_ = navigator;
        break;
    }
    }
    if (!ok) {
        logError() << prefix << info.failed;
        return false;
    }
    // Must follow the instrument's initialize, so that the section's own turns and shifts act
    // within the frame set up there.
    multiplyRight(built->matrix, s.local);
    // The matrix was changed directly, so the bound has to be marked as out of date.
    built->dirtyBound();
    s.target->addChild(built.get());
    // The list keeps its own reference, which lets the panel update an instrument that hangs under
    // a cockpit group instead of under the panel.
    instruments_.push_back(built);
    built->owner = this;
    return true;
}
