/*
 * Loads the demo glider from an editable folder and checks which definitions and values are
 * accepted, what the aircraft then holds and what is logged. The fault tests change one text in
 * one file, load a fresh aircraft, then compare the result and the log with a table row. A load's
 * outcome depends on the files as they stand, so each row must start from the original text. The
 * log is opened anew before each of these loads, since a line left by an earlier one would satisfy
 * the search.
 */
#include "AircraftFixture.h"

#include "flight/VntAircraftConfig.h"
#include "flight/VntAircraftMass.h"


namespace {

// Returns the digest after the first matching line, or an empty string when the line is absent or
// holds anything but lower-case hex digits. A log that ends early yields fewer than 32 digits, so
// callers must check the length themselves.
std::string digestIn(const std::string& log)
{
    const std::string key = "Aircraft MD5 sum: ";
    const size_t at = log.find(key);
    if (at == std::string::npos)
        return std::string();
    const std::string digits = log.substr(at + key.size(), 32);
    return digits.find_first_not_of("0123456789abcdef") == std::string::npos ? digits : std::string();
}

} // namespace

TEST_F(AircraftTest, Aircraft_ConstructedWithTheDefaultsOfAnUnloadedAircraft)
{
    VntAircraft aircraft("vt-trainer");
    EXPECT_EQ(aircraft.aircraftId, "vt-trainer");
    EXPECT_EQ(aircraft.aircraftType, "not set");
    EXPECT_EQ(aircraft.registration, "not set");
    EXPECT_EQ(aircraft.pilotName, "Unknown Pilot");
    EXPECT_TRUE(aircraft.active);
    EXPECT_NE(aircraft.config, nullptr);
    EXPECT_EQ(aircraft.windCorrectionTimer, 10000.0);
    EXPECT_EQ(aircraft.trackFixInterval, 2.0);
    EXPECT_EQ(aircraft.flightLogInterval, 0.5);
    EXPECT_EQ(aircraft.smoothedAcceleration[5].tau, 0.16);
    // Even unloaded, the aircraft reports the load factor of steady level flight: body z points
    // down, so one g of lift reads -1.
    const BtkVec3d level = aircraft.getLoadFactor();
    EXPECT_EQ(level.z, -1.0);
}

TEST_F(AircraftTest, Aircraft_DemoGliderDigestIsStableAndFollowsAeroValuesOnly)
{
    auto digestOfLoad = [this]() {
        // Starting the log anew for each load matters because digestIn() takes the first digest it
        // finds, which would otherwise be that of an earlier load.
        BtkLogger::instance().open(user.file("test.log").c_str(), LOG_DEBUG, false);
        VntAircraft aircraft("vt-trainer");
        EXPECT_TRUE(load(aircraft));
        return digestIn(logText());
    };
    const std::string first = digestOfLoad();
    ASSERT_EQ(first.size(), 32u);
    EXPECT_EQ(digestOfLoad(), first);

    std::string controls = TempDir::read(folder.file("controls.dat"));
    // The added control value stays in the file for the rest of the test. As it leaves the digest
    // unchanged, the difference found at the end can only come from the aero file.
    folder.write("controls.dat", controls + "\nelevator_step = 0.07\n");
    EXPECT_EQ(digestOfLoad(), first);

    std::string aero = TempDir::read(folder.file("aero.dat"));
    const size_t at = aero.find("0.");
    ASSERT_NE(at, std::string::npos);
    // Putting a 9 behind the first "0." changes a number but leaves it readable, as 0.45 would
    // become 0.945, so the load still succeeds and only the digest moves.
    aero.insert(at + 2, "9");
    folder.write("aero.dat", aero);
    EXPECT_NE(digestOfLoad(), first);
}

TEST_F(AircraftTest, Aircraft_DefinitionFaultsFailNamingTheirCause)
{
    struct Case
    {
        const char* from; // line of the demo definition, "" to append
        const char* to;
        bool loads;
        const char* logged; // "" for nothing in particular
    };
    // Lines are read from top to bottom, so a model must be named before the file that depends on
    // it. File names that climb out of the folder or start at the root are refused. The blocks for
    // missing models are appended, and the last one lacks its bracket so that the file ends inside
    // the block.
    const Case cases[] = {
        {"aero_model = pm\naero_file = aero.dat", "aero_file = aero.dat\naero_model = pm", false,
         "error in aircraft config file: 'aero_model' must be defined before 'aero_file'!"},
        {"engine_model = none", "engine_model = jet", false, "Invalid engine model: jet"},
        {"engine_model = none", "engine_file = engine.dat\nengine_model = none", false,
         "error in aircraft config file: 'engine_model' must be defined before 'engine_file'!"},
        {"aero_model = pm", "aero_model = strip", false, "Invalid aero model: strip"},
        {"config_file = config.dat\n", "", false, ""},
        {"mass_file = mass.dat\n", "", false, "defines no mass_file"},
        {"aero_model = pm\naero_file = aero.dat\n", "", false, "defines no aero_model"},
        {"mass_file = mass.dat", "mass_file = ../vt-tug/mass.dat", false, "refused mass_file"},
        {"gear_file = gear.dat", "gear_file = /etc/passwd", false, "refused gear_file"},
        {"", "research_pilot_file = pilot.dat", false, "couldn't initialize the pilot from"},
        {"", "panel_file = panel.dat\nsound_file = sound.dat", true, "Init instruments"},
        {"", "ext_visual {\n  file = missing.gng\n}", false, "couldn't load ac visual model!"},
        {"", "int_visual {\n  file = missing.gng\n", false, "int_visual block without its closing bracket"},
    };
    const std::string original = TempDir::read(folder.file("aircraft.cfg"));
    for (const Case& c : cases) {
        // Each row edits the untouched definition; without this the faults would pile up and an
        // earlier one would stop the load before the row's own fault is reached.
        folder.write("aircraft.cfg", original);
        editDefinition(c.from, c.to);
        BtkLogger::instance().open(user.file("test.log").c_str(), LOG_DEBUG, false);
        VntAircraft aircraft("vt-trainer");
        EXPECT_EQ(load(aircraft), c.loads) << c.to;
        EXPECT_NE(logText().find(c.logged), std::string::npos) << c.logged;
    }
}

// A value the flight model divides by, or that only makes sense above zero, refuses the
// aircraft with a line naming the file and the key; before, a wing-flex mass of 0 loaded
// and made the wing's deflection NaN.
TEST_F(AircraftTest, Aircraft_ValuesWithoutPhysicalSenseAreRefusedNamingFileAndKey)
{
    struct Case
    {
        const char* file;
        const char* from;
        const char* to;
        const char* logged;
    };
    // Each row breaks a single value. For the span it is the difference that counts: geom_y = [
    // 1.6 1.6 ] has two positive ends, yet 1.6 - 1.6 gives the reported 0. Inertia has the weaker
    // limit of not being negative.
    const Case cases[] = {
        {"config.dat", "wingflex_mass = 60", "wingflex_mass = 0", "config.dat: wingflex_mass must be above 0, not 0"},
        {"config.dat", "wingflex_mass = 60", "wingflex_mass = -5", "config.dat: wingflex_mass must be above 0, not -5"},
        {"config.dat", "wingarea = 15.15", "wingarea = 0", "config.dat: wingarea must be above 0, not 0"},
        {"mass.dat", "mass = 390", "mass = 0", "Mass element cannot be zero or less!"},
        {"mass.dat", "inertia = [ 3200 600 3400 ]", "inertia = [ 3200 -600 3400 ]",
         "mass.dat: inertia must not be below 0"},
        {"aero.dat", "geom_chord = [ 0.62 0.45 ]", "geom_chord = [ 0.62 0 ]", "aero.dat: geom_chord must be above 0"},
        {"aero.dat", "geom_y = [ 0 1.6 ]", "geom_y = [ 1.6 1.6 ]", "aero.dat: geom_y (span) must be above 0, not 0"},
        {"aero.dat", "area = 0.95", "area = -0.95", "aero.dat: area must be above 0, not -0.95"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const std::string original = TempDir::read(folder.file(c.file));
        std::string text = original;
        const size_t at = text.find(c.from);
        // A row whose text no longer occurs in the demo file stops the test here, before anything
        // is written, instead of loading an unchanged aircraft.
        ASSERT_NE(at, std::string::npos);
        folder.write(c.file, text.replace(at, std::string(c.from).size(), c.to));
        BtkLogger::instance().open(user.file("test.log").c_str(), LOG_DEBUG, false);
        VntAircraft aircraft("vt-trainer");
        EXPECT_FALSE(load(aircraft));
        EXPECT_NE(logText().find(c.logged), std::string::npos);
        // Puts the demo value back, since the next row may edit another file and would then meet
        // two faults.
        folder.write(c.file, original);
    }
    BtkLogger::instance().open(user.file("test.log").c_str(), LOG_DEBUG, false);
    VntAircraft aircraft("vt-trainer");
    EXPECT_TRUE(load(aircraft)); // the demo's own values all pass
}

TEST_F(AircraftTest, Aircraft_EngineNoneMeansNoEngineAndALaterEngineLineReplacesIt)
{
    VntAircraft glider("vt-trainer");
    ASSERT_TRUE(load(glider));
    EXPECT_EQ(glider.engine, nullptr);
    EXPECT_EQ(glider.aircraftType, "VT Trainer");
    EXPECT_NE(glider.towHook, nullptr);
    EXPECT_NE(glider.winchHook, nullptr);
    EXPECT_NE(glider.humanPilot, nullptr);
    // Loading does not make the registration textures; they stay pending until a visual update
    // finds the exterior model shown.
    EXPECT_TRUE(glider.texturesPending);

    // Both lines are accepted and the later one wins: the simple engine named first must be gone
    // again, not merely left unused.
    editDefinition("engine_model = none", "engine_model = simple\nengine_model = none");
    VntAircraft twice("vt-trainer");
    ASSERT_TRUE(load(twice));
    EXPECT_EQ(twice.engine, nullptr);
}

TEST_F(AircraftTest, Aircraft_UserOptionsReplaceRegistrationCompetitionIdAndColours)
{
    // The user's options lie in a folder named after the aircraft's id. The colour is given as
    // three numbers, and the fourth component stays at 1.
    user.write("aircraft/vt-trainer/options.dat",
               "aircraft_reg = D-1234\ncomp_id = X1\nreg_color = [ 1 0 0 ]\nseat {\n  name = Front seat\n  mass = 95\n}\n");
    VntAircraft aircraft("vt-trainer");
    ASSERT_TRUE(load(aircraft));
    EXPECT_EQ(aircraft.registration, "D-1234");
    EXPECT_EQ(aircraft.competitionId, "X1");
    EXPECT_EQ(aircraft.registrationColor[0], 1.0f);
    EXPECT_EQ(aircraft.registrationColor[1], 0.0f);
    EXPECT_EQ(aircraft.registrationColor[3], 1.0f);

    // The same seat block without its closing bracket makes the whole load fail, although the file
    // holds only the user's choices.
    user.write("aircraft/vt-trainer/options.dat", "seat {\n  name = Front seat\n  mass = 95\n");
    VntAircraft unclosed("vt-trainer");
    EXPECT_FALSE(load(unclosed));
}

TEST_F(AircraftTest, Aircraft_IdFromOutsideMustBeASafeFolderName)
{
    struct Case
    {
        const char* id;
        bool valid;
    };
    // Letters, digits, underscore, hyphen and dot may form an id, but not with a dot in front.
    // Slashes and blanks are refused, which keeps the id a single folder name.
    const Case cases[] = {{"vt-trainer", true}, {"ASK_21.b", true}, {"..", false}, {"../../etc", false},
                          {"a/b", false},        {".hidden", false}, {"", false},  {"a b", false}};
    for (const Case& c : cases)
        EXPECT_EQ(VntAircraft::isValidAircraftId(c.id), c.valid) << c.id;

    // load() applies the same rule itself, so an id that nobody checked beforehand is still
    // refused, with a log line that names it.
    VntAircraft outsider("../vt-trainer");
    EXPECT_FALSE(load(outsider));
    EXPECT_NE(logText().find("refused aircraft id: ../vt-trainer"), std::string::npos);
}
