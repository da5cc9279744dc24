// The aircraft record: what it reads from an aircraft folder and the user's options file,
// and what it writes back.
#include "AircraftFixture.h"
#include "support/LogCapture.h"

#include "engine/GngCubeMap.h"
#include "engine/GngScene.h"
#include "engine/GngState.h"
#include "launcher/setup/AircraftSelect.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace {

// Loads single aircraft records from folders the tests write, and checks the values read, the
// reasons for a refusal, the merge with the user's options and the text written back. The
// fixture's load makes an item in its list and hands over either a loaded record or null. Files
// must be written before that call, which is when they are read. The tests delete the items they
// receive. To check writing, a test changes a record, writes its options, inspects the text and
// loads the same id again.
class AircraftSelectTest : public testing::Test
{
protected:

    // A new item loaded from data/aircraft/<id>; null (and the item deleted) when it fails.
    AircraftSelect* load(const std::string& id, GngCubeMap* environment = nullptr)
    {
        // The list owns the item from here on. Deleting a QListWidgetItem also takes it out of its
        // list, so the failure branch leaves no row behind.
        auto* item = new AircraftSelect(&list);
        const QString path = QString::fromStdString(folders.data + "/aircraft/" + id);
        if (!item->load(&scene, environment, QString::fromStdString(id), path)) {
            delete item;
            return nullptr;
        }
        return item;
    }
    // The id is the same on each call, so a new mass.dat replaces that of the call before, with
    // the other files at their defaults.
    AircraftSelect* loadWithMass(const std::string& mass)
    {
        AircraftFiles files;
        files.mass = mass;
        folders.addAircraft("ac", files);
        return load("ac");
    }

    QApplication& app = launcherApplication(); // before the list
    AircraftFolders folders;
    // Declared before the list and so destroyed after it: items still in the list go while the
    // scene they were loaded into exists.
    GngScene scene;
    QListWidget list;
};

// The first station of that name, or null. The pointer goes into the vector and is good only while
// the aircraft and its list stay unchanged.
const LoadStation* named(const std::vector<LoadStation>& stations, const QString& name)
{
    for (const LoadStation& s : stations)
        if (s.name == name)
            return &s;
    return nullptr;
}

} // namespace

TEST_F(AircraftSelectTest, StationBlocksTakeTheirKeys)
{
    struct Case {
        const char* what;
        std::string block;
        double level, min, max;
    };
    // A seat without a maximum gets 110, whereas fuel without one gets 0. Both mass and
    // default_level set the level and the later line wins: 60 followed by 70 gives 70, and the
    // other way round 60.
    const Case cases[] = {
        {"seat without max", "seat {\n name = S\n mass = 80\n}\n", 80, 0, 110},
        {"seat with max", "seat {\n name = S\n max = 95\n min = 50\n}\n", 0, 50, 95},
        {"seat with min_mass and max_mass", "seat {\n name = S\n min_mass = 55\n max_mass = 120\n}\n", 0, 55, 120},
        {"water with capacity", "water {\n name = S\n capacity = 150\n}\n", 0, 0, 150},
        {"fuel without max", "fuel {\n name = S\n default_level = 20\n}\n", 20, 0, 0},
        {"default_level then mass", "seat {\n name = S\n default_level = 60\n mass = 70\n}\n", 70, 0, 110},
        {"mass then default_level", "seat {\n name = S\n mass = 70\n default_level = 60\n}\n", 60, 0, 110},
        {"fixed mass", "mass {\n name = S\n mass = 390\n position = [ -1 0 0.05 ]\n}\n", 390, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mtow stands before the block and is checked after loading, so no key of a station
        // may spill over into it.
        AircraftSelect* ac = loadWithMass("mtow = 610\n" + c.block);
        ASSERT_TRUE(ac);
        const std::vector<LoadStation>* lists[] = {&ac->seats(), &ac->water(), &ac->fuel(), &ac->fixedMasses()};
        const LoadStation* station = nullptr;
        // Each case has a single block, so just one of the four lists is filled. Which one it is
        // does not matter here; the next test checks that.
        for (const auto* l : lists)
            if (!l->empty())
                station = &l->front();
        ASSERT_TRUE(station);
        EXPECT_EQ(station->name, "S");
        EXPECT_DOUBLE_EQ(station->level, c.level);
        EXPECT_DOUBLE_EQ(station->min, c.min);
        EXPECT_DOUBLE_EQ(station->max, c.max);
        EXPECT_DOUBLE_EQ(ac->mtow(), 610.0);
        delete ac;
    }
}

TEST_F(AircraftSelectTest, StationsGoToTheirListsWithTheirPosition)
{
    // The blocks stand in another order than the lists are checked, so a station is placed by its
    // block name and not by its position in the file.
    AircraftSelect* ac = loadWithMass("water {\n name = W\n position = [ 1 2 3 ]\n}\n"
                                      "seat {\n name = P\n}\nfuel {\n name = F\n}\nmass {\n name = M\n}\n");
    ASSERT_TRUE(ac);
    ASSERT_EQ(ac->water().size(), 1u);
    EXPECT_DOUBLE_EQ(ac->water()[0].position[0], 1.0);
    EXPECT_DOUBLE_EQ(ac->water()[0].position[2], 3.0);
    // at() throws on an empty list, which fails this test instead of reading past the end.
    EXPECT_EQ(ac->seats().at(0).name, "P");
    EXPECT_EQ(ac->fuel().at(0).name, "F");
    EXPECT_EQ(ac->fixedMasses().at(0).name, "M");
    delete ac;
}

TEST_F(AircraftSelectTest, BadMassBlocksAreNotListed)
{
    struct Case {
        const char* what;
        std::string mass;
        const char* logLine; // null: no error line at all
    };
    // A position takes exactly three numbers, so one too few and one too many are both tried. A
    // bad block keeps out the whole aircraft, not just its station.
    const Case cases[] = {
        {"two-number position", "seat {\n name = S\n position = [ 1 2 ]\n}\n", nullptr},
        {"four-number position", "seat {\n name = S\n position = [ 1 2 3 4 ]\n}\n", nullptr},
        {"block without its bracket", "seat {\n name = S\n mass = 80\n", "Mass missing panel bracket. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_FALSE(loadWithMass(c.mass));
        if (c.logLine) {
            EXPECT_TRUE(log.contains(c.logLine)) << log.text();
        } else {
            // A wrong position is refused without an error line, unlike the missing bracket.
            EXPECT_FALSE(log.contains("ERROR")) << log.text();
        }
    }
}

TEST_F(AircraftSelectTest, MissingFilesKeepTheAircraftOut)
{
    struct Case {
        const char* what;
        // The lambdas capture nothing and therefore convert to plain function pointers.
        void (*change)(AircraftFiles&);
        const char* logLine;
    };
    const Case cases[] = {
        {"no info page", [](AircraftFiles& f) { f.writeInfo = false; }, nullptr},
        {"no icon", [](AircraftFiles& f) { f.icon = false; }, nullptr},
        {"icon that does not load", [](AircraftFiles& f) { f.brokenIcon = true; }, nullptr},
        {"no aircraft.cfg", [](AircraftFiles& f) { f.writeConfig = false; }, "couldn't open config file"},
        {"no mass.dat", [](AircraftFiles& f) { f.writeMass = false; }, "/ac/mass.dat"},
        {"model that does not load",
         [](AircraftFiles& f) { f.config += "ext_visual {\n file = missing.gng\n}\n"; },
         "couldn't load ac visual model!"},
        {"model outside the folder",
         [](AircraftFiles& f) { f.config += "ext_visual {\n file = ../other/x.gng\n}\n"; },
         "couldn't load ac visual model!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one id. Files left from the case before would stand in for the one that
        // is missing now.
        std::filesystem::remove_all(folders.data + "/aircraft");
        AircraftFiles files;
        // Spoils one thing in an otherwise complete set, so the refusal has a single cause.
        c.change(files);
        folders.addAircraft("ac", files);
        LogCapture log;
        EXPECT_FALSE(load("ac"));
        // Null means that no particular line is demanded, not that the log must be empty.
        if (c.logLine) {
            EXPECT_TRUE(log.contains(c.logLine)) << log.text();
        }
    }
}

TEST_F(AircraftSelectTest, ConfigKeysAndDefaults)
{
    AircraftFiles files;
    files.config = "aircraft_type = Wölkchen\ncomp_class = Standard\naircraft_reg = D-1234\ncomp_id = W1\n"
                   "reg_color = [ 1 1 1 ]\ncomp_color = [ 0.501961 0 0.999 ]\nflight_model = pm\n";
    folders.addAircraft("ac", files);
    AircraftSelect* ac = load("ac");
    ASSERT_TRUE(ac);
    EXPECT_EQ(ac->text(), QString::fromUtf8("Wölkchen"));
    EXPECT_EQ(ac->aircraftType(), QString::fromUtf8("Wölkchen"));
    EXPECT_EQ(ac->compClass(), "Standard");
    EXPECT_EQ(ac->registration(), "D-1234");
    EXPECT_EQ(ac->compId(), "W1");
    EXPECT_EQ(ac->regColor(), QColor(255, 255, 255));
    // Channels are scaled by 255 and cut off, not rounded: 0.999 * 255 = 254.7 becomes 254, while
    // 0.501961 * 255 lies just above 128 and gives 128.
    EXPECT_EQ(ac->compColor(), QColor(128, 0, 254));
    EXPECT_EQ(ac->id(), "ac");
    EXPECT_TRUE(ac->infoPage().contains("<h1>Test</h1>"));
    EXPECT_EQ(ac->type(), AircraftSelect::itemType);
    // No ext_visual: listed, with nothing to show.
    ASSERT_TRUE(ac->modelHolder());
    // The holder exists even when it is empty, so users of the record need not treat an aircraft
    // without a model apart.
    EXPECT_EQ(ac->modelHolder()->childCount(), 0);
    delete ac;

    // Only the class is left, so the values below are the defaults.
    files.config = "comp_class = Club\n";
    folders.addAircraft("bare", files);
    ac = load("bare");
    ASSERT_TRUE(ac);
    EXPECT_EQ(ac->text(), "");
    // A missing registration gets a placeholder, while the competition id stays empty and the
    // colour is invalid, which marks it as not given.
    EXPECT_EQ(ac->registration(), "XX-XXX");
    EXPECT_EQ(ac->compId(), "");
    EXPECT_FALSE(ac->regColor().isValid());
    delete ac;
}

TEST_F(AircraftSelectTest, ShortColourKeepsItsDefaultAndNamesTheFile)
{
    AircraftFiles files;
    // The short colour comes first and a good one follows, to show that reading goes on after the
    // bad line.
    files.config = "reg_color = [ 0.5 0.5 ]\ncomp_color = [ 0 0 1 ]\n";
    folders.addAircraft("ac", files);
    LogCapture log;
    AircraftSelect* ac = load("ac");
    ASSERT_TRUE(ac);
    EXPECT_FALSE(ac->regColor().isValid());
    EXPECT_EQ(ac->compColor(), QColor(0, 0, 255));
    // The message has to name both the key and the file, so that the author of an aircraft can
    // find the line.
    EXPECT_TRUE(log.contains("reg_color")) << log.text();
    EXPECT_TRUE(log.contains("/ac/aircraft.cfg")) << log.text();
    delete ac;
}

TEST_F(AircraftSelectTest, InfoPageHonoursAUtf16Signature)
{
    AircraftFiles files;
    const QString text = QString::fromUtf8("<p>Flügel</p>");
    // utf16() gives the code units in the byte order of the machine, which fits the little-endian
    // signature FF FE on a little-endian one.
    const char* bytes = reinterpret_cast<const char*>(text.utf16());
    // Both lengths are given because every ASCII character has a zero byte in UTF-16, which would
    // end a C string. The 13 characters here make 26 bytes after the 2 of the signature.
    files.info = std::string("\xff\xfe", 2) + std::string(bytes, size_t(text.size()) * 2);
    folders.addAircraft("ac", files);
    AircraftSelect* ac = load("ac");
    ASSERT_TRUE(ac);
    // The signature selects the decoding and is not part of the text.
    EXPECT_EQ(ac->infoPage(), text);
    delete ac;
}

TEST_F(AircraftSelectTest, UserOptionsMergeIntoTheAircraftsOwnValues)
{
    AircraftFiles files;
    files.mass = "seat {\n name = Pilot\n mass = 80\n max = 120\n}\nwater {\n name = Wings\n capacity = 150\n}\n"
                 "fuel {\n name = Tank\n capacity = 40\n}\n";
    folders.addAircraft("ac", files);
    // Besides new levels for known stations this holds a passenger that mass.dat does not have
    // and, at the end, a water block without its closing bracket.
    folders.writeUserOptions("ac", "aircraft_reg = D-USER\ncomp_id = U\nreg_color = [ 1 1 1 ]\n"
                                   "comp_color = [ 0.501961 0 0 ]\n"
                                   "seat {\n name = Pilot\n mass = 95\n}\n"
                                   "weight {\n name = Passenger\n mass = 70\n}\n"
                                   "water {\n name = Wings\n level = 100\n}\n"
                                   "fuel {\n name = Tank\n level = 12.5\n}\n"
                                   "water {\n name = Tail\n level = 5\n");
    LogCapture log;
    AircraftSelect* ac = load("ac");
    ASSERT_TRUE(ac);
    EXPECT_EQ(ac->registration(), "D-USER");
    EXPECT_EQ(ac->compId(), "U");
    EXPECT_EQ(ac->regColor(), QColor(255, 255, 255));
    EXPECT_EQ(ac->compColor().red(), 128);
    // Pilot is matched by name and changed in place. Passenger has no match and is added, a weight
    // block counting as a seat.
    ASSERT_EQ(ac->seats().size(), 2u);
    EXPECT_DOUBLE_EQ(named(ac->seats(), "Pilot")->level, 95.0);
    EXPECT_DOUBLE_EQ(named(ac->seats(), "Pilot")->max, 120.0); // only the level is taken
    const LoadStation* passenger = named(ac->seats(), "Passenger");
    ASSERT_TRUE(passenger);
    EXPECT_DOUBLE_EQ(passenger->level, 70.0);
    // An added weight does not get the 110 that a seat block without a maximum gets.
    EXPECT_DOUBLE_EQ(passenger->max, 0.0);
    EXPECT_DOUBLE_EQ(ac->water().at(0).level, 100.0);
    EXPECT_DOUBLE_EQ(ac->fuel().at(0).level, 12.5);
    // The unterminated last block is dropped without a word.
    EXPECT_EQ(ac->water().size(), 1u);
    EXPECT_FALSE(log.contains("ERROR")) << log.text();
    delete ac;
}

TEST_F(AircraftSelectTest, WrittenOptionsReadBackTheSame)
{
    AircraftFiles files;
    // The airframe is there to show that a fixed mass stays out of the user's file.
    files.mass = "seat {\n name = Pilot\n mass = 80\n}\nwater {\n name = Wings\n capacity = 150\n}\n"
                 "fuel {\n name = Tank\n capacity = 40\n}\nmass {\n name = Airframe\n mass = 390\n}\n";
    folders.addAircraft("ac", files);
    AircraftSelect* ac = load("ac");
    ASSERT_TRUE(ac);
    ac->setRegistration("D-ÄBCD");
    ac->setCompId("7X");
    ac->setRegColor(QColor(255, 255, 255));
    ac->setCompColor(QColor(128, 0, 255));
    // The getter's station is copied, changed and handed back whole, with its name, as the water
    // and the fuel are below.
    LoadStation seat = ac->seats()[0];
    // More digits than the file keeps: six significant ones are written, so this becomes 87.1235
    // and the fuel's 0.000123456789 becomes 0.000123457.
    seat.level = 87.123456789;
    ac->setSeat(seat);
    LoadStation water = ac->water()[0];
    water.level = 123.25;
    ac->setWater(water);
    LoadStation fuel = ac->fuel()[0];
    fuel.level = 0.000123456789;
    ac->setFuel(fuel);
    ASSERT_TRUE(ac->writeOptions());
    const std::string written = TempDir::read(folders.userOptionsPath("ac"));
    // The heading has 21 characters, followed by two line ends and the first letter of the
    // options: 24 in all.
    EXPECT_EQ(written.substr(0, 24), "# User options for ac\n\na");
    // The text is searched as one unbroken piece, which also fixes the order of seats, water and
    // fuel and shows that setSeat changed the seat instead of adding a second.
    EXPECT_NE(written.find("reg_color    = [ 1 1 1 ]\ncomp_color   = [ 0.501961 0 1 ]\n\nseat {\n"
                           "   name = Pilot\n   mass = 87.1235\n}\nwater {\n   name  = Wings\n   level = 123.25\n}\n"
                           "fuel {\n   name  = Tank\n   level = 0.000123457\n}\n"),
              std::string::npos)
        << written;
    EXPECT_EQ(written.find("Airframe"), std::string::npos); // fixed masses are not the user's
    delete ac;

    // mass.dat still says 80 for the pilot, so the levels found now come from the options file.
    AircraftSelect* again = load("ac");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->registration(), QString::fromUtf8("D-ÄBCD"));
    EXPECT_EQ(again->compId(), "7X");
    EXPECT_EQ(again->regColor(), QColor(255, 255, 255));
    // 128 survives the round trip because 0.501961 is slightly more than 128 / 255, and cutting
    // off the product still gives 128.
    EXPECT_EQ(again->compColor(), QColor(128, 0, 255));
    // Compared with the rounded number in the file, not with the one that was set.
    EXPECT_DOUBLE_EQ(again->seats()[0].level, 87.1235);
    EXPECT_DOUBLE_EQ(again->water()[0].level, 123.25);
    EXPECT_DOUBLE_EQ(again->fuel()[0].level, 0.000123457);
    EXPECT_EQ(again->seats().size(), 1u);
    delete again;
}

TEST_F(AircraftSelectTest, FailedWriteLogsAndKeepsTheOldFile)
{
    folders.addAircraft("ac");
    AircraftSelect* ac = load("ac");
    ASSERT_TRUE(ac);
    // Written after loading, so the record does not know this text and only the file holds it.
    folders.writeUserOptions("ac", "aircraft_reg = OLD\n");
    const std::string path = folders.userOptionsPath("ac");

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the file size limit raises SIGXFSZ, which ends the program by default. When it
    // is ignored, the write fails with an error that writeOptions can report.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, so the soft one can be
    // raised again afterwards.
    struct rlimit small = saved;
    small.rlim_cur = 40; // bytes: the options text is longer
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is only stored here and checked once the limit is lifted, because output of the
    // test itself could run into the limit too.
    const bool written = ac->writeOptions();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    // The old text is still whole, neither cut short nor partly overwritten.
    EXPECT_EQ(TempDir::read(path), "aircraft_reg = OLD\n");

    // A folder that cannot be made: the line names the file.
    folders.root.write("user/aircraft/blocked", "a file where the folder should be");
    LogCapture log;
    auto* blocked = new AircraftSelect(&list);
    // The id and the folder are separate arguments: the files come from "ac", while the options
    // path follows the id "blocked", where a plain file stands in place of the folder.
    blocked->load(&scene, nullptr, "blocked", QString::fromStdString(folders.data + "/aircraft/ac"));
    EXPECT_FALSE(blocked->writeOptions());
    EXPECT_TRUE(log.contains("Couldn't open aircraft options file " + folders.userOptionsPath("blocked")))
        << log.text();
    delete blocked;
    delete ac;
}

TEST_F(AircraftSelectTest, DemoModelsGetTheirRestPoseAndDisplayOrientation)
{
    Btk::dataDir = builtDataDir();
    // Declared before the item is made and left after it is deleted, so the scene outlives the
    // model loaded into it.
    GngScene demo;
    BtkRefPtr<GngCubeMap> environment = new GngCubeMap(demo.textureManager(), 3);
    auto* tug = new AircraftSelect(&list);
    ASSERT_TRUE(tug->load(&demo, environment.get(), "vt-tug", QString::fromStdString(builtDataDir() + "/aircraft/vt-tug")));
    GngTransform* holder = tug->modelHolder();
    ASSERT_EQ(holder->childCount(), 1);
    // Each row here is one column of the matrix, hence the swapped indices in the loop. The
    // columns have unit length, for example 0.866025² + 0.25² + 0.433013² = 1, so the model is
    // turned but not scaled.
    const float axes[3][3] = {{0.866025f, -0.25f, 0.433013f}, {-0.5f, -0.433013f, 0.75f}, {0.0f, -0.866025f, -0.5f}};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(holder->matrix.at(r, c), axes[c][r], 1e-6) << "column " << c << " row " << r;
    GngNode* propeller = holder->findByName("prop_moving");
    ASSERT_TRUE(propeller);
    // At rest the node of the moving propeller is hidden.
    EXPECT_TRUE(propeller->hidden);
    EXPECT_EQ(tug->text(), "VT Tug");
    // An environment map was passed to load, but that alone must not make a model shiny.
    EXPECT_FALSE(holder->child(0)->state() && holder->child(0)->state()->getTexUnit(1).texture);
    delete tug;
}

TEST_F(AircraftSelectTest, EnvMapBlockGivesTheModelTheShinyState)
{
    struct Case {
        const char* envLine;
        bool withEnvironment;
        bool shiny;
    };
    // The shiny state needs both the key set to true and an environment map. A missing key counts
    // as false, and the last case has the key but no map.
    const Case cases[] = {{" env_map = true\n", true, true}, {" env_map = false\n", true, false},
                          {"", true, false}, {" env_map = true\n", false, false}};
    const std::string model = builtDataDir() + "/aircraft/vt-tug/vt-tug.gng";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.envLine << c.withEnvironment);
        AircraftFiles files;
        files.config = "aircraft_type = Shiny\next_visual {\n file = models/tug.gng\n" + std::string(c.envLine) + "}\n";
        folders.addAircraft("shiny", files);
        std::filesystem::create_directories(folders.data + "/aircraft/shiny/models");
        // The cases copy to the same place, and without this option copy_file throws when the file
        // is already there.
        std::filesystem::copy_file(model, folders.data + "/aircraft/shiny/models/tug.gng",
                                   std::filesystem::copy_options::overwrite_existing);
        BtkRefPtr<GngCubeMap> environment = new GngCubeMap(scene.textureManager(), 3);
        AircraftSelect* ac = load("shiny", c.withEnvironment ? environment.get() : nullptr);
        ASSERT_TRUE(ac);
        ASSERT_EQ(ac->modelHolder()->childCount(), 1);
        GngState* state = ac->modelHolder()->child(0)->state();
        // Unit 1 must hold the very map that was passed in, not just some texture. The cast gives
        // both pointers the same type, and a model without a state counts as not shiny.
        const bool shiny = state && state->getTexUnit(1).texture.get() == static_cast<GngTexture*>(environment.get());
        EXPECT_EQ(shiny, c.shiny);
        delete ac;
    }
}
