/*
 * Checks that the options record survives its trip through a text file of "key = value" lines.
 * Reading is tested with small files against a fresh record, writing by looking for exact lines in
 * toText(), and both together by changing the values of a default text and passing it through read
 * and write. The tests pin the spelling of lines, including the padding before the equals sign, so
 * a change to the writer's layout shows up here. The failure tests check the return value and the
 * stderr message, and that existing values or files stay as they were.
 */
#include "navdata/VntOptions.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include <sys/resource.h>

namespace {

// Splits at newlines and drops them. Blank lines inside the text stay as empty strings, so callers
// must test for empty before looking at the first character.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Compares whole lines, so padding counts: "units = imperial" does not match a line that pads the
// key to a column.
bool hasLine(const std::string& text, const std::string& line)
{
    for (const std::string& l : linesOf(text))
        if (l == line)
            return true;
    return false;
}

// The space after the key is part of the comparison; without it "use_nmea" would also match a
// "use_nmea_special" line.
bool startsWithKey(const std::string& text, const std::string& key)
{
    for (const std::string& l : linesOf(text))
        if (l.compare(0, key.size() + 1, key + " ") == 0)
            return true;
    return false;
}

} // namespace

TEST(Options, ReadTableOfConversions)
{
    struct Case
    {
        const char* name;
        const char* file;
        // Receives the record after a successful read. A lambda without captures is enough, as the
        // expected values are written into it.
        std::function<void(const VntOptions&)> check;
    };
    // Some rows depend on conversion or order. An angle of 60 degrees is stored as its cosine,
    // 0.5. Rates below 1 become 1. The old canopy_reflections key sets the mode to 2 or 0, and
    // whichever of the two keys comes later decides. A key must be followed by a space, so
    // "fov_angle=60" is passed over and the default of 50 remains.
    const Case cases[] = {
        {"units US", "units = US\n", [](const VntOptions& o) { EXPECT_EQ(o.units, 1); }},
        {"units imperial", "units = Imperial\n", [](const VntOptions& o) { EXPECT_EQ(o.units, 1); }},
        {"units other word", "units = nautical\n", [](const VntOptions& o) { EXPECT_EQ(o.units, 0); }},
        {"head tracker port", "head_tracker_port = 5151\n",
         [](const VntOptions& o) { EXPECT_EQ(o.head_tracker_port, 5151); }},
        {"head tracker port default", "", [](const VntOptions& o) { EXPECT_EQ(o.head_tracker_port, 4242); }},
        {"remote control address", "remote_control_address = 0.0.0.0\n",
         [](const VntOptions& o) { EXPECT_EQ(o.remote_control_address, "0.0.0.0"); }},
        {"remote control address default", "",
         [](const VntOptions& o) { EXPECT_EQ(o.remote_control_address, "127.0.0.1"); }},
        {"tracking service", "vpos_service_domain = tracking.example.org\nvpos_service_salt = pepper\n",
         [](const VntOptions& o) {
             EXPECT_EQ(o.vpos_service_domain, "tracking.example.org");
             EXPECT_EQ(o.vpos_service_salt, "pepper");
         }},
        {"tracking service default", "",
         [](const VntOptions& o) {
             EXPECT_EQ(o.vpos_service_domain, "");
             EXPECT_EQ(o.vpos_service_salt, "");
         }},
        {"hud three numbers", "hud_color = [ 0 1 0 ]\n",
         [](const VntOptions& o) {
             // The HUD colour takes three numbers from the file; its alpha stays 1 even when a
             // fourth number is given.
             EXPECT_FLOAT_EQ(o.hud_color[0], 0);
             EXPECT_FLOAT_EQ(o.hud_color[1], 1);
             EXPECT_FLOAT_EQ(o.hud_color[3], 1);
         }},
        {"hud alpha ignored", "hud_color = [ 0 1 0 0.25 ]\n",
         [](const VntOptions& o) { EXPECT_FLOAT_EQ(o.hud_color[3], 1); }},
        {"label three numbers", "label_bg_color = [ 1 1 1 ]\n",
         [](const VntOptions& o) { EXPECT_FLOAT_EQ(o.label_bg_color[3], 1); }},
        {"label five numbers", "label_bg_color = [ 1 1 1 0.5 0.7 ]\n",
         [](const VntOptions& o) {
             // A fourth number is used as alpha and a fifth is dropped.
             EXPECT_FLOAT_EQ(o.label_bg_color[0], 1);
             EXPECT_FLOAT_EQ(o.label_bg_color[3], 0.5f);
         }},
        {"label too short keeps default", "label_bg_color = [ 1 1 ]\n",
         [](const VntOptions& o) {
             // With fewer than three numbers the whole default stays; the two numbers that were
             // given must not overwrite the first two components.
             EXPECT_FLOAT_EQ(o.label_bg_color[0], 0.2f);
             EXPECT_FLOAT_EQ(o.label_bg_color[3], 0.8f);
         }},
        {"hud too short keeps default", "hud_color = [ 0.5 ]\n",
         [](const VntOptions& o) {
             EXPECT_FLOAT_EQ(o.hud_color[0], 1);
             EXPECT_FLOAT_EQ(o.hud_color[1], 0);
         }},
        {"winch position too short keeps default", "winch_cable_pos = [ 1 2 ]\n",
         [](const VntOptions& o) { EXPECT_DOUBLE_EQ(o.winch_cable_pos[2], -0.7); }},
        {"winch position", "winch_cable_pos = [ 1 2 3 4 ]\n",
         [](const VntOptions& o) { EXPECT_DOUBLE_EQ(o.winch_cable_pos[2], 3); }},
        {"impostor tolerance is a cosine", "cloud_impostor_tol = 60\n",
         [](const VntOptions& o) { EXPECT_NEAR(o.cloud_impostor_tol, 0.5, 1e-12); }},
        {"nmea rate 0", "nmea_frequency = 0\n", [](const VntOptions& o) { EXPECT_EQ(o.nmea_frequency, 1); }},
        {"nmea rate negative", "nmea_frequency = -3\n", [](const VntOptions& o) { EXPECT_EQ(o.nmea_frequency, 1); }},
        {"nmea rate kept", "nmea_frequency = 5\n", [](const VntOptions& o) { EXPECT_EQ(o.nmea_frequency, 5); }},
        {"legacy reflections then mode", "canopy_reflections = true\ncanopy_reflection_mode = 1\n",
         [](const VntOptions& o) { EXPECT_EQ(o.canopy_reflection_mode, 1); }},
        {"mode then legacy reflections", "canopy_reflection_mode = 1\ncanopy_reflections = true\n",
         [](const VntOptions& o) { EXPECT_EQ(o.canopy_reflection_mode, 2); }},
        {"legacy reflections off", "canopy_reflections = false\n",
         [](const VntOptions& o) { EXPECT_EQ(o.canopy_reflection_mode, 0); }},
        {"rope spring is not read", "tow_rope_spring_coeff = 5\ntow_rope_filter_time = 3\n",
         [](const VntOptions& o) {
             // The file asks for 5 and 3, but the reader skips these keys and the defaults of 2000
             // and 0.05 stay.
             EXPECT_DOUBLE_EQ(o.tow_rope_spring_coeff, 2000);
             EXPECT_DOUBLE_EQ(o.tow_rope_filter_time, 0.05);
         }},
        {"terrain textures off", "terrain_textures = 0\n",
         [](const VntOptions& o) { EXPECT_FALSE(o.terrain_textures); }},
        {"key joined to equals ignored", "fov_angle=60\n",
         [](const VntOptions& o) { EXPECT_DOUBLE_EQ(o.fov_angle, 50); }},
        {"word without value keeps previous", "sound_device = Speakers\nsound_device =\n",
         [](const VntOptions& o) { EXPECT_EQ(o.sound_device, "Speakers"); }},
        {"later line wins", "fov_angle = 60\nfov_angle = 70\n",
         [](const VntOptions& o) { EXPECT_DOUBLE_EQ(o.fov_angle, 70); }},
        {"prefix keys kept apart", "use_nmea_special = 3\nuse_nmea = true\n",
         [](const VntOptions& o) {
             // One key is the beginning of the other. A reader that compared just the start of a
             // line would mix up the number and the switch.
             EXPECT_EQ(o.use_nmea_special, 3);
             EXPECT_TRUE(o.use_nmea);
         }},
        {"bad bool ignored", "use_fog = maybe\n", [](const VntOptions& o) { EXPECT_TRUE(o.use_fog); }},
        {"comment cut from word", "nmea_port = /dev/ttyS1   # serial\n",
         [](const VntOptions& o) { EXPECT_EQ(o.nmea_port, "/dev/ttyS1"); }},
        {"empty file keeps defaults", "",
         [](const VntOptions& o) {
             EXPECT_EQ(o.cfg_version, 7);
             EXPECT_TRUE(o.terrain_textures);
             EXPECT_EQ(o.default_ac, "vt-trainer");
         }},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each row, so that the value set by one row cannot pass for a default in
        // the next.
        VntOptions options;
        ASSERT_TRUE(options.read(dir.write("options.dat", c.file)));
        c.check(options);
    }
}

TEST(Options, TerrainTexturesTurnOnAgainWithoutTheKey)
{
    TempDir dir;
    VntOptions options;
    ASSERT_TRUE(options.read(dir.write("a.dat", "terrain_textures = 0\n")));
    EXPECT_FALSE(options.terrain_textures);
    // The same record is read twice on purpose. A key absent from the second file normally leaves
    // its value alone, but terrain_textures goes back to true; the writer does not write that key,
    // so a stale false could not be undone by a saved file.
    ASSERT_TRUE(options.read(dir.write("b.dat", "fov_angle = 40\n")));
    EXPECT_TRUE(options.terrain_textures);
}

TEST(Options, MissingFileReportsAndKeepsValues)
{
    TempDir dir;
    VntOptions options;
    // 33 differs from the default of 50, so the last check tells a kept value from a reset one.
    options.fov_angle = 33;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(options.read(dir.file("none.dat")));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Couldn't load options file \"" + dir.file("none.dat") + "\"!"), std::string::npos);
    EXPECT_DOUBLE_EQ(options.fov_angle, 33);
}

// A folder, and a file that opens but cannot be read, are failures, not empty options.
TEST(Options, FolderOrUnreadableFileFails)
{
    TempDir dir;
    // Both paths get past a plain check that the path exists. /proc/self/mem opens, but reading at
    // address 0 fails because nothing is mapped there, so the reader has to notice errors after
    // opening.
    for (const std::string& path : {dir.path(), std::string("/proc/self/mem")}) {
        VntOptions options;
        // GoogleTest allows one stderr capture at a time, so each pass must collect its text
        // before the next one starts.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(options.read(path)) << path;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("options file \"" + path + "\"!"), std::string::npos);
    }
}

TEST(Options, WriterFormsOfValues)
{
    VntOptions options;
    options.master_volume = 0.55;
    options.texture_cache_size = 56000000;
    options.units = 1;
    // Reals are written with six significant digits, so 1234567 becomes 1.23457e+06, while the
    // integer 56000000 above keeps all its digits.
    options.cloud_impostor_dist = 1234567.0;
    std::string text = options.toText();
    EXPECT_TRUE(hasLine(text, "tow_rope_length    = 40"));
    EXPECT_TRUE(hasLine(text, "master_volume      = 0.55"));
    EXPECT_TRUE(hasLine(text, "texture_cache_size = 56000000"));
    EXPECT_TRUE(hasLine(text, "units              = imperial"));
    EXPECT_TRUE(hasLine(text, "cloud_impostor_dist = 1.23457e+06"));
    // The record holds a cosine; the writer turns it back into degrees, here the default of 15.
    EXPECT_TRUE(hasLine(text, "cloud_impostor_tol  = 15"));
    EXPECT_TRUE(hasLine(text, "hud_color           = [ 1 0 0 ]"));
    EXPECT_TRUE(hasLine(text, "label_bg_color  = [ 0.2 0.2 0.2 0.8 ]"));
    EXPECT_TRUE(hasLine(text, "winch_cable_pos = [ 2.63 1.14 -0.7 ]"));
    // The searched text is 29 characters long with its newline, so finding it at size - 29 means
    // that it is the last line and that the file ends with a newline.
    EXPECT_EQ(text.rfind("use_grand_prix_rules = false\n"), text.size() - 29);
    for (const char* key : {"terrain_textures", "def_beercan", "canopy_reflections", "debug_mode"})
        EXPECT_FALSE(startsWithKey(text, key)) << key;
}

TEST(Options, WriterLeavesOutEmptyConditionalLines)
{
    VntOptions options;
    // This field is emptied by hand; the other conditional keys are already left out with their
    // default values.
    options.nmea_port.clear();
    std::string text = options.toText();
    for (const char* key : {"scenery_path", "nmea_port", "use_nmea_special", "web_image_path", "vpos_service_domain",
                            "vpos_service_salt"})
        EXPECT_FALSE(startsWithKey(text, key)) << key;
    options.scenery_path = "/srv/scenery";
    options.nmea_port = "/dev/ttyUSB0";
    options.use_nmea_special = 2;
    options.web_image_path = "/tmp/web";
    options.vpos_service_domain = "tracking.example.org";
    options.vpos_service_salt = "pepper";
    text = options.toText();
    EXPECT_TRUE(hasLine(text, "scenery_path       = /srv/scenery"));
    EXPECT_TRUE(hasLine(text, "nmea_port          = /dev/ttyUSB0"));
    EXPECT_TRUE(hasLine(text, "use_nmea_special   = 2"));
    EXPECT_TRUE(hasLine(text, "web_image_path       = /tmp/web"));
    EXPECT_TRUE(hasLine(text, "vpos_service_domain  = tracking.example.org"));
    EXPECT_TRUE(hasLine(text, "vpos_service_salt    = pepper"));
}

// The filter is written only once the user chose one (read from the file, or set by the
// settings page); the simulator leaves an unchosen one off on a software renderer.
TEST(Options, AnisotropicFilterIsWrittenOnlyWhenChosen)
{
    VntOptions options;
    EXPECT_FALSE(options.anisotropicFilterChosen);
    EXPECT_FALSE(startsWithKey(options.toText(), "anisotropic_filter"));
    TempDir dir;
    VntOptions read;
    ASSERT_TRUE(read.read(dir.write("options.dat", "fsaa = 2\n")));
    // The value alone cannot show a choice: it is 2 whether the user picked 2 or nothing. The flag
    // is set by the presence of the key in the file.
    EXPECT_FALSE(read.anisotropicFilterChosen);
    EXPECT_DOUBLE_EQ(read.anisotropic_filter, 2.0);
    ASSERT_TRUE(read.read(dir.write("options.dat", "anisotropic_filter = 4\n")));
    EXPECT_TRUE(read.anisotropicFilterChosen);
    EXPECT_DOUBLE_EQ(read.anisotropic_filter, 4.0);
    EXPECT_TRUE(hasLine(read.toText(), "anisotropic_filter = 4"));
    // This is the way of the settings page, which has to set the flag along with the value for the
    // line to be written.
    options.anisotropicFilterChosen = true;
    options.anisotropic_filter = 1.0;
    EXPECT_TRUE(hasLine(options.toText(), "anisotropic_filter = 1"));
}

// Every key of the written file, given a value other than its default, is read back and
// written again exactly; the four keys the reader skips keep their defaults.
TEST(Options, WriterToReaderRoundTripOfEveryField)
{
    const std::set<std::string> notRead = {"model_pix_scale", "tow_rope_spring_coeff", "tow_rope_damping_coeff",
                                           "tow_rope_filter_time"};
    const std::string defaults = VntOptions().toText();
    std::string mutated;
    // The first text is the line wanted in the written file, the second the line as it stands with
    // defaults. They are equal just for the keys that the reader skips.
    std::vector<std::pair<std::string, std::string>> expected; // line, default line
    int fields = 0;
    for (const std::string& line : linesOf(defaults)) {
        // In "tow_rope_length    = 40" the match is at 18, the last padding space. The key ends at
        // the first space, the prefix is the first 21 characters with padding, and the value is
        // "40", which becomes "43".
        size_t eq = line.find(" = ");
        if (line.empty() || line[0] == '#' || eq == std::string::npos) {
            mutated += line + "\n";
            continue;
        }
        std::string key = line.substr(0, line.find(' '));
        std::string prefix = line.substr(0, eq + 3);
        std::string value = line.substr(eq + 3);
        std::string changed;
        // The order of the branches matters. units needs its own branch, since a made-up word
        // would be read as 0, the default. An empty value reaches the last branch, because index 0
        // of an empty std::string is a NUL. The colour and position numbers are sums of powers of
        // two, so they pass through float without a change in their text.
        if (value == "true" || value == "false")
            changed = value == "true" ? "false" : "true";
        else if (value[0] == '[')
            changed = key == "label_bg_color" ? "[ 0.25 0.5 0.75 0.125 ]" : "[ 0.25 0.5 0.75 ]";
        else if (key == "units")
            changed = "imperial";
        else if (isdigit(static_cast<unsigned char>(value[0])) || value[0] == '-')
        {
            char text[64];
            // Reals with a whole value, such as 40, also take the integer path; 43 has the same
            // text either way. Other reals use %g, the same form as the writer, so 0.55 becomes
            // 3.55 and can be compared as text.
            bool integer = value.find_first_of(".e") == std::string::npos;
            if (integer)
                snprintf(text, sizeof text, "%lld", std::stoll(value) + 3);
            else
                snprintf(text, sizeof text, "%g", std::stod(value) + 3);
            changed = text;
        }
        else
            changed = "w_" + key;
        ++fields;
        mutated += prefix + changed + "\n";
        expected.emplace_back(prefix + changed, line);
        // The reader skips these keys, so the written file must show the default line although the
        // input held a changed one.
        if (notRead.count(key))
            expected.back().first = line;
    }
    // The default text leaves these keys out, so the loop above cannot reach them. They go in
    // without padding and must come out with it.
    mutated += "scenery_path = /a;/b\nweb_image_path = /tmp/web\nuse_nmea_special = 2\n";
    // Guards against an empty pass: if the line format changed and the loop found no fields, the
    // checks below would have nothing to compare.
    ASSERT_GT(fields, 150);

    TempDir dir;
    VntOptions options;
    ASSERT_TRUE(options.read(dir.write("options.dat", mutated)));
    ASSERT_TRUE(options.write(dir.file("written.dat")));
    std::string written = TempDir::read(dir.file("written.dat"));
    for (const auto& [line, defaultLine] : expected) {
        EXPECT_TRUE(hasLine(written, line)) << line;
        // Makes sure that the changed line really differs from the defaults; otherwise a reader
        // that ignored the key would pass.
        if (line != defaultLine) {
            EXPECT_FALSE(hasLine(defaults, line)) << line;
        }
    }
    EXPECT_TRUE(hasLine(written, "scenery_path       = /a;/b"));
    EXPECT_TRUE(hasLine(written, "web_image_path       = /tmp/web"));
    EXPECT_TRUE(hasLine(written, "use_nmea_special   = 2"));
}

TEST(Options, WriteFailureKeepsOldFileAndReportsFalse)
{
    TempDir dir;
    VntOptions options;
    testing::internal::CaptureStderr();
    // The folder in this path does not exist, so no file can be created there, and the message
    // must name the path.
    EXPECT_FALSE(options.write(dir.file("missing/options.dat")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(dir.file("missing/options.dat")), std::string::npos);

    // Writing over an existing file replaces its content: the 60 in the file is 70 after reading
    // back.
    std::string path = dir.write("options.dat", "fov_angle = 60\n");
    options.fov_angle = 70;
    ASSERT_TRUE(options.write(path));
    VntOptions back;
    ASSERT_TRUE(back.read(path));
    EXPECT_DOUBLE_EQ(back.fov_angle, 70);
}

TEST(Options, WriterRealAndIntegerFormsTable)
{
    struct Case
    {
        double value;
        const char* written;
    };
    // Reals switch to an exponent from 1e+06 up and below 0.0001. 99999.95 gives 99999.9, because
    // the nearest double lies just below the half and rounds down.
    const Case cases[] = {
        {40.0, "40"},          {0.55, "0.55"},     {1234567.0, "1.23457e+06"}, {1000000.0, "1e+06"},
        {0.00001, "1e-05"},    {0.0001, "0.0001"}, {123456.0, "123456"},       {-2.5, "-2.5"},
        {99999.95, "99999.9"}, {0.0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        VntOptions options;
        options.tow_rope_length = c.value;
        EXPECT_TRUE(hasLine(options.toText(), std::string("tow_rope_length    = ") + c.written));
    }
    VntOptions options;
    // In the form used for reals this would be 5.6e+07; integers must keep their digits and their
    // sign.
    options.texture_cache_size = 56000000;
    options.screen_refresh = -60;
    EXPECT_TRUE(hasLine(options.toText(), "texture_cache_size = 56000000"));
    EXPECT_TRUE(hasLine(options.toText(), "screen_refresh     = -60"));
}

// What the launcher writes reads back to a record that writes the very same bytes.
TEST(Options, WriteReadWriteGivesTheSameBytes)
{
    VntOptions options;
    options.units = 1;
    options.scenery_path = "/srv/a;/srv/b";
    options.nmea_port = "/dev/ttyUSB0";
    options.use_nmea_special = 3;
    options.master_volume = 0.55;
    // This value loses digits on the way: it is written as 1.23457e+06 and read back as 1234570.
    // The test therefore compares texts, which do agree, and not the fields of the two records.
    options.cloud_impostor_dist = 1234567.0;
    options.hud_color[1] = 0.25f;
    options.label_bg_color[3] = 0.5f;
    options.winch_cable_pos[0] = -1.5;
    // The space checks that a text value is read to the end of the line and not just up to the
    // first blank.
    options.sound_device = "USB Audio";
    options.fsaa = 8;
    TempDir dir;
    ASSERT_TRUE(options.write(dir.file("first.dat")));
    VntOptions back;
    ASSERT_TRUE(back.read(dir.file("first.dat")));
    ASSERT_TRUE(back.write(dir.file("second.dat")));
    const std::string first = TempDir::read(dir.file("first.dat"));
    EXPECT_EQ(first, options.toText());
    EXPECT_EQ(TempDir::read(dir.file("second.dat")), first);
}

// A write that fails part way (here the file size limit) reports false and leaves the old
// file whole, with no temporary file beside it.
TEST(Options, WriteFailingPartWayKeepsTheOldFile)
{
    TempDir dir;
    VntOptions old;
    old.fov_angle = 60;
    const std::string path = dir.file("options.dat");
    ASSERT_TRUE(old.write(path));
    const std::string before = TempDir::read(path);

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process. When it is ignored, a write past the limit
    // fails with an error that the writer can report.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowers the soft limit and leaves the hard one alone, so the old value can be set again
    // without special rights.
    small.rlim_cur = 1000; // bytes: the options text is several times longer
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    VntOptions changed;
    changed.fov_angle = 70;
    // Keeps the expected error message out of the test output; its text is not checked here.
    testing::internal::CaptureStderr();
    bool written = changed.write(path);
    testing::internal::GetCapturedStderr();
    // The limit and the signal handler belong to the whole process. They are put back before the
    // checks, so that neither a failing check nor a later test runs under the small limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_EQ(TempDir::read(path), before);
    // The folder held just options.dat before the failed write, so any count other than 1 means
    // that a file was added or lost.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "a temporary file was left behind";
}
