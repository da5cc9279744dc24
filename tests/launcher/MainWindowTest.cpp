/*
 * Drives the launcher's main window through button clicks and its start-up routine, then checks
 * the widgets, the option file, the log and the message boxes. The fixture owns temporary folders,
 * a recorder that answers prompts from a script, and the window; it resets the global options
 * before a test and puts the graphics capabilities back afterwards. A typical test writes files
 * into the folders, makes the window, runs init on it and compares the recorded prompts and dialog
 * pages with the expected ones. Two tests go in through runLauncher instead and end its event loop
 * from a timer that shuts the window down.
 */
#include "LauncherTestSupport.h"

#include "base/BtkLogger.h"
#include "devices/VirtualSticks.h"
#include "devices/joystick/GngJoysticks.h"
#include "engine/GngGL.h"
#include "launcher/app/AboutBox.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/app/MainWindow.h"
#include "launcher/settings/ConfigDialog.h"
#include "launcher/setup/AirportDialog.h"
#include "launcher/setup/Airport.h"
#include "launcher/setup/LocationDialog.h"
#include "launcher/setup/Task.h"
#include "launcher/setup/TaskListDialog.h"
#include "launcher/setup/LocationSelect.h"
#include "navdata/VntOptions.h"
#include "ui_AboutBox.h"
#include "ui_ConfigDialog.h"
#include "ui_MainWindow.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QListWidget>
#include <QStackedWidget>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

namespace {

// Splits at newlines and drops them. A last line without a newline still counts, so "a\nb" and
// "a\nb\n" both give two lines, and empty text gives an empty vector.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The log's lines of one level without their time stamps.
std::vector<std::string> logLines(const LauncherFolders& folders, const std::string& level)
{
    std::vector<std::string> out;
    // The mark includes the blanks, the brackets and the colon, so cutting behind it removes the
    // time stamp and the level together. For level "info", "<stamp> [info]: Started" becomes
    // "Started".
    const std::string mark = " [" + level + "]: ";
    for (const std::string& line : linesOf(TempDir::read(folders.userFile("vt_gui.log")))) {
        // The first match decides. Lines of other levels don't contain the mark and are left out;
        // the order of the log is kept.
        size_t at = line.find(mark);
        if (at != std::string::npos)
            out.push_back(line.substr(at + mark.size()));
    }
    return out;
}

// The pictures are for people to look at: nothing compares them, and a save that fails does not
// fail the test.
void saveShot(QWidget& widget, const std::string& name)
{
    widget.grab().save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/" + name));
}

class Launcher : public testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because Qt needs the application object before a widget can be made.
        launcherApplication();
        // Taken as a copy, since caps() hands out a reference to the shared values and some tests
        // write through it.
        savedCaps_ = GngGL::caps();
        // The options and display units are globals that outlive a test, so values set by the test
        // before would otherwise still be there.
        launcherOptions = VntOptions();
        displayUnits = 0;
    }
    void TearDown() override
    {
        // The window goes first, while the prompts, the folders and the log file it writes to at
        // shutdown are still in place.
        window.reset();
        GngGL::caps() = savedCaps_;
        // The logger is one object for the whole process, but its file lies in this test's own
        // user folder. Moving it to /dev/null keeps later messages out of that folder.
        BtkLogger::instance().open("/dev/null", LOG_ERROR, true);
    }
    MainWindow& makeWindow()
    {
        // When a window exists already, the new one is built before the assignment destroys the
        // old one, so for a moment both are there. The tests that loop over cases go through this.
        window = std::make_unique<MainWindow>(nullptr);
        window->show();
        return *window;
    }
    // What the settings dialog showed when the script ran it: the page and the options.
    void recordDialogPages()
    {
        // The handler runs while the dialog is open, which is the one moment when its page and the
        // options it works on can be seen together. Another kind of dialog makes the reference
        // cast throw, and so fails the test.
        prompts.onDialog = [this](QDialog& dialog) {
            auto& config = dynamic_cast<ConfigDialog&>(dialog);
            dialogPages.push_back(config.form()->cfg_stack_->currentIndex());
            optionsWhileOpen.push_back(launcherOptions);
            // Rejecting means that nothing is accepted or written, so a test can also check that
            // the option file stayed as it was.
            return QDialog::Rejected;
        };
    }
    // Starts the window made last, or a new one.
    void initWindow()
    {
        // A window made earlier is reused, which lets a test look at it before init. A loop that
        // wants a fresh start for each case has to call makeWindow itself.
        if (!window)
            makeWindow();
        window->init(QString::fromStdString(folders.userFile("situation/VUVozivori.stn")));
        // The temporary data folder holds no aircraft, so applying the default situation
        // warns first; these tests are about the start-up's own boxes.
        auto& seen = prompts.prompts;
        // Removes just the prompts with exactly this text and keeps the others in order. Without
        // it, checks such as "no prompt" or "one prompt" after start-up would count the aircraft
        // warning too.
        seen.erase(std::remove_if(seen.begin(), seen.end(),
                                  [](const RecordedPrompt& p) {
                                      return p.text == "Couldn't find any aircraft. Check installation!";
                                  }),
                   seen.end());
    }

    // Members are destroyed in reverse order, so the folders and the prompts, declared before the
    // window, outlive it even if TearDown has not reset it.
    LauncherFolders folders;
    RecordingPrompts prompts;
    std::unique_ptr<MainWindow> window;
    std::vector<int> dialogPages;
    std::vector<VntOptions> optionsWhileOpen;

private:
    GngGLCaps savedCaps_;
};

// Expected files are read from the source tree, whereas the pictures are written to the build
// tree.
std::string goldenPath(const char* name)
{
    return std::string(VT_SOURCE_DIR) + "/tests/launcher/golden/" + name;
}

} // namespace

TEST_F(Launcher, WindowShowsVersionAndTakesItsTitleInInit)
{
    folders.addScenery("demo");
    // Made separately from init, so that the state in between can be checked: the title is still
    // "MainWindow" here, and initWindow below then works on this same window.
    MainWindow& w = makeWindow();
    EXPECT_EQ(w.form()->versionButton->text(), QString("V1.20.5"));
    EXPECT_EQ(w.windowTitle(), QString("MainWindow"));
    EXPECT_EQ(w.form()->mainStack->count(), 7);
    EXPECT_EQ(w.form()->mainStack->currentIndex(), MainWindow::AircraftPage);
    initWindow();
    EXPECT_EQ(w.windowTitle(), QString("Ventora Simulator"));
    // Runs the event loop for a while, so that pending layout and paint events are done before the
    // picture is taken.
    QTest::qWait(50);
    saveShot(w, "launcher-main-window.png");
}

TEST_F(Launcher, LogStartsWithTheFourInfoLines)
{
    makeWindow();
    const std::vector<std::string> expected = {"Started Ventora GUI...", "   Version.: V1.20.5", "   Build...: 5",
                                               "   OS......: Linux"};
    std::vector<std::string> info = logLines(folders, "info");
    // More info lines may follow the four, hence "at least". The check must also stop the test,
    // because the next line reads up to begin() + 4.
    ASSERT_GE(info.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(info.begin(), info.begin() + 4), expected);
    std::vector<std::string> debug = logLines(folders, "debug");
    // Stops the test before the three entries are indexed, should the log hold fewer.
    ASSERT_GE(debug.size(), 3u);
    EXPECT_EQ(debug[0], "Executable dir = " + folders.root.path() + "/bin");
    EXPECT_EQ(debug[1], "Application data dir = " + folders.data);
    EXPECT_EQ(debug[2], "User data dir = " + folders.user);
}

TEST_F(Launcher, SideBarButtonsChooseTheirPages)
{
    MainWindow& w = makeWindow();
    struct Case
    {
        QPushButton* button;
        int page;
    };
    const Ui::MainWindow& f = *w.form();
    // The aircraft page is the one shown at the start, so its button comes last: clicked first, it
    // would pass without doing anything. The first entry names Case because the list's type is
    // deduced from it.
    for (const Case& c : {Case{f.locationButton, MainWindow::LocationPage}, {f.weatherButton, MainWindow::WeatherPage},
                          {f.trafficButton, MainWindow::TrafficPage}, {f.logbookButton, MainWindow::LogbookPage},
                          {f.mpButton, MainWindow::MultiplayerPage}, {f.aircraftButton, MainWindow::AircraftPage}}) {
        // Adds the button's label to a failure message, since the assertion alone would not tell
        // which turn of the loop failed.
        SCOPED_TRACE(c.button->text().toStdString());
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(f.mainStack->currentIndex(), c.page);
    }
}

TEST_F(Launcher, QuitThenNoKeepsTheWindowAndYesShutsDownOnce)
{
    MainWindow& w = makeWindow();
    // The recorder gives this answer in place of a person, so the click returns with the question
    // already answered.
    prompts.answers = {QMessageBox::No};
    QTest::mouseClick(w.form()->quitButton, Qt::LeftButton);
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].kind, LauncherPrompt::Question);
    EXPECT_EQ(prompts.prompts[0].title, QString("Really quit?"));
    EXPECT_EQ(prompts.prompts[0].text, QString("Are you sure you want to quit?"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isShutDown());
    // Shutdown clears the page pointers, as the second half shows, so a page that is still there
    // proves that "No" did not start it.
    EXPECT_NE(w.aircraftDialog(), nullptr);

    prompts.answers = {QMessageBox::Yes};
    QTest::mouseClick(w.form()->quitButton, Qt::LeftButton);
    EXPECT_EQ(prompts.prompts.size(), 2u);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.isShutDown());
    EXPECT_EQ(w.aircraftDialog(), nullptr);
    EXPECT_EQ(w.locationDialog(), nullptr);
    // The quit button has shut the window down already. This call and the destructor's below must
    // find that out and do nothing, which the single "Save logbook" line confirms.
    w.shutdown();
    window.reset(); // the destructor's shutdown returns at once too
    // Read after the window is gone, so that a line written by the destructor would be counted as
    // well.
    std::vector<std::string> debug = logLines(folders, "debug");
    EXPECT_EQ(std::count(debug.begin(), debug.end(), "Save logbook"), 1);
    // Still the two questions from the two clicks: neither the extra shutdown nor the destructor
    // asked again.
    EXPECT_EQ(prompts.prompts.size(), 2u);
}

TEST_F(Launcher, AboutBoxIsOneDialogShownAgainAfterClose)
{
    MainWindow& w = makeWindow();
    QTest::mouseClick(w.form()->versionButton, Qt::LeftButton);
    // Kept to compare with the pointer after closing and reopening: the same address shows that
    // the dialog was reused.
    AboutBox* about = w.aboutBox();
    ASSERT_TRUE(about->isVisible());
    EXPECT_FALSE(about->isModal());
    EXPECT_EQ(about->windowTitle(), QString("About"));
    EXPECT_EQ(about->form()->versionLabel->text(), QString("V1.20.5"));
    EXPECT_FALSE(about->form()->logoLabel->pixmap(Qt::ReturnByValue).isNull());
    QTest::qWait(50);
    saveShot(*about, "launcher-about-box.png");

    QTest::mouseClick(about->form()->closeButton, Qt::LeftButton);
    EXPECT_FALSE(about->isVisible());
    // The first click shows the closed dialog again, the second one comes while it is open.
    // Neither may create another dialog.
    QTest::mouseClick(w.form()->versionButton, Qt::LeftButton);
    QTest::mouseClick(w.form()->versionButton, Qt::LeftButton);
    EXPECT_EQ(w.aboutBox(), about);
    EXPECT_TRUE(about->isVisible());
    // Counts the about boxes below the window in the object tree, so a second one parented to it
    // would show up even if aboutBox() still returned the first.
    EXPECT_EQ(w.findChildren<AboutBox*>().size(), 1);

    QTest::mouseClick(about->form()->dataFilesButton, Qt::LeftButton);
    ASSERT_EQ(prompts.urls.size(), 1u);
    EXPECT_EQ(prompts.urls[0], QUrl::fromLocalFile(QString::fromStdString(folders.user)));
}

TEST_F(Launcher, FirstStartWritesTheDefaultsWithoutAnyQuestion)
{
    // Without a scenery, start-up warns and opens the settings, and the checks for no prompt and
    // no dialog below would fail.
    folders.addScenery("demo");
    initWindow();
    EXPECT_TRUE(GngGL::isInitialized());
    // Mesa's software renderer has frame buffer objects, shader objects and cube maps.
    EXPECT_TRUE(prompts.prompts.empty());
    EXPECT_EQ(prompts.dialogRuns, 0);
    const std::string written = TempDir::read(folders.userFile("options.dat"));
    // The whole text is compared, so a changed default, a new key or another order of the keys
    // needs the golden file changed with it.
    EXPECT_EQ(written, TempDir::read(goldenPath("first-start-options.dat")));
    // Reading the file back shows that what was written can also be parsed, and that the features
    // depending on the adapter were switched on.
    VntOptions back;
    ASSERT_TRUE(back.read(folders.userFile("options.dat")));
    EXPECT_EQ(back.cfg_version, 7);
    EXPECT_TRUE(back.use_fbo);
    EXPECT_TRUE(back.use_forest);
    EXPECT_TRUE(back.terrain_noise);
    EXPECT_TRUE(back.env_mapping);
}

TEST_F(Launcher, DefaultsOnlyClearWhatTheAdapterLacks)
{
    struct Case
    {
        // The columns are what the adapter offers (fbo, shaders, cubeMap), use_fbo before the
        // call, and the four options expected after it.
        const char* name;
        bool fbo, shaders, cubeMap;
        bool useFboBefore;
        bool useFbo, forest, noise, envMapping;
    };
    // Expected use_fbo is its old value and the adapter's ability: with the ability but switched
    // off before, it stays off. Forest and noise follow the shader objects and environment mapping
    // follows the cube maps, whatever they were before.
    const Case cases[] = {
        {"everything", true, true, true, true, true, true, true, true},
        {"no shader objects", true, false, true, true, true, false, false, true},
        {"no frame buffer objects", false, true, true, true, false, true, true, true},
        {"no cube maps", true, true, false, true, true, true, true, false},
        {"fbo kept off", true, true, true, false, false, true, true, true},
    };
    MainWindow& w = makeWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A reference to the shared capabilities, so these writes are what setDefaultOptions sees.
        // TearDown puts the real ones back.
        GngGLCaps& caps = GngGL::caps();
        caps.initialized = true;
        caps.framebufferObject = c.fbo;
        caps.shaderObjects = c.shaders;
        caps.cubeMap = c.cubeMap;
        launcherOptions = VntOptions();
        launcherOptions.use_fbo = c.useFboBefore;
        // These three start as false, so a true afterwards must have been set by the call.
        launcherOptions.use_forest = false;
        launcherOptions.terrain_noise = false;
        launcherOptions.env_mapping = false;
        // Start values that differ from the expected 4, 3 and 4.0, so that the checks prove the
        // call wrote them.
        launcherOptions.fsaa = 0;
        launcherOptions.texture_cache_idx = 0;
        launcherOptions.terrain_pix_scale = 1.0;
        w.setDefaultOptions();
        EXPECT_EQ(launcherOptions.use_fbo, c.useFbo);
        EXPECT_EQ(launcherOptions.use_forest, c.forest);
        EXPECT_EQ(launcherOptions.terrain_noise, c.noise);
        EXPECT_EQ(launcherOptions.env_mapping, c.envMapping);
        EXPECT_EQ(launcherOptions.fsaa, 4);
        EXPECT_EQ(launcherOptions.texture_cache_idx, 3);
        EXPECT_DOUBLE_EQ(launcherOptions.terrain_pix_scale, 4.0);
    }
}

TEST_F(Launcher, FirstStartOnAnAdapterWithoutShaderObjects)
{
    folders.addScenery("demo");
    GngGLCaps& caps = GngGL::caps();
    // A fresh object leaves shaderObjects at its default, which must be false here. The abilities
    // that the test needs are then switched on one by one.
    caps = GngGLCaps();
    caps.initialized = true;
    caps.framebufferObject = true;
    caps.cubeMap = true;
    caps.textureCompression = true; // the aircraft preview ends the launcher without it
    // The faked abilities have to last through init. Mesa has shader objects itself, so forest and
    // noise would be on if they were detected anew.
    initWindow();
    VntOptions back;
    ASSERT_TRUE(back.read(folders.userFile("options.dat")));
    EXPECT_FALSE(back.use_forest);
    EXPECT_FALSE(back.terrain_noise);
    EXPECT_TRUE(back.use_fbo);
    EXPECT_TRUE(back.env_mapping);
}

TEST_F(Launcher, OldLayoutShowsTheMessageThenGeneralWithDefaultsAndCancelKeepsTheFile)
{
    folders.addScenery("demo");
    // Version 6 is older than the current 7. The fsaa and terrain_pix_scale values differ from the
    // defaults so that their replacement shows, while fov_angle must survive.
    const std::string old = "cfg_version = 6\nfsaa = 0\nterrain_pix_scale = 1.5\nfov_angle = 60\n";
    folders.root.write("user/options.dat", old);
    recordDialogPages();
    initWindow();
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].kind, LauncherPrompt::Information);
    EXPECT_EQ(prompts.prompts[0].title, QString("Configure simulator"));
    EXPECT_EQ(prompts.prompts[0].text, QString("New configuration options are available.\nPlease check the "
                                               "configuration and adjust\nthe settings to your needs.\n"));
    // Must hold before optionsWhileOpen[0] is read: the handler adds to both vectors in the same
    // call, so one page means one set of options.
    ASSERT_EQ(dialogPages, std::vector<int>{ConfigDialog::General});
    // While the dialog is open, fsaa has gone from 0 to 4 and terrain_pix_scale from 1.5 to 4.0,
    // but fov_angle is still the 60 from the file.
    EXPECT_EQ(optionsWhileOpen[0].fsaa, 4);
    EXPECT_DOUBLE_EQ(optionsWhileOpen[0].terrain_pix_scale, 4.0);
    EXPECT_DOUBLE_EQ(optionsWhileOpen[0].fov_angle, 60);
    EXPECT_EQ(optionsWhileOpen[0].cfg_version, 7);
    // The new values existed in memory alone. After the rejected dialog the file is still the old
    // text, version 6 included.
    EXPECT_EQ(TempDir::read(folders.userFile("options.dat")), old);
}

TEST_F(Launcher, NoSceneryWarnsThenOpensGeneral)
{
    // With the current version there is no message about new options, so the single prompt below
    // can be the scenery warning.
    folders.root.write("user/options.dat", "cfg_version = 7\n");
    // A folder with terrain but no icon.png must not count as a scenery.
    folders.root.write("data/scenery/empty/terrain.grd", "no icon beside it");
    recordDialogPages();
    initWindow();
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].kind, LauncherPrompt::Warning);
    EXPECT_EQ(prompts.prompts[0].title, QString("Missing Scenery"));
    // The start and the end of the text are compared; what stands between them is left open.
    EXPECT_TRUE(prompts.prompts[0].text.startsWith(
        "No sceneries could be found.\nYou must install a scenery package before running the simulator.\n"));
    EXPECT_TRUE(prompts.prompts[0].text.endsWith("\nIf you have installed a scenery, but not in the default "
                                                 "location,\nset up the scenery path on the Configuration/General "
                                                 "Page\n"));
    EXPECT_EQ(dialogPages, std::vector<int>{ConfigDialog::General});
    // The option file names no path, so this is the default, derived from the data folder.
    EXPECT_EQ(launcherOptions.scenery_path, folders.data + "/scenery");
}

TEST_F(Launcher, SceneryCheckLooksForAnIconInEverySubFolderOfEveryRoot)
{
    folders.root.write("a/one/terrain.grd", "");
    folders.root.write("b/two/icon.png", "png");
    folders.root.write("c/icon.png", "an icon of the root itself does not count");
    MainWindow& w = makeWindow();
    const std::string r = folders.root.path();
    struct Case
    {
        std::string path;
        bool found;
    };
    // In order: a sub-folder without an icon; a second root that has one; an empty first entry,
    // which is skipped; an icon in the root itself; and a root that does not exist, which gives
    // false and not an error.
    for (const Case& c : {Case{r + "/a", false}, {r + "/a;" + r + "/b", true}, {";" + r + "/b", true},
                          {r + "/c", false}, {r + "/missing", false}}) {
        SCOPED_TRACE(c.path);
        // checkSceneries reads the global options at each call, so one window serves for all the
        // cases.
        launcherOptions.scenery_path = c.path;
        EXPECT_EQ(w.checkSceneries(), c.found);
    }
}

TEST_F(Launcher, NewControllerAsksForTheJoystickPage)
{
    folders.addScenery("demo");
    folders.root.write("user/options.dat", "cfg_version = 7\n");
    VirtualSticks sticks;
    sticks.attach("Fake Stick");
    // The probe finds out which id the attached stick gets, because the files below must contain
    // exactly that one. It is released before a window is made.
    GngJoysticks probe;
    ASSERT_TRUE(probe.init(nullptr, nullptr));
    ASSERT_EQ(probe.size(), 1);
    const std::string id = probe.at(0).guidText;
    probe.release();
    // The file's id in capitals must still match, so the comparison has to ignore case.
    std::string upper = id;
    for (char& ch : upper)
        ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));

    struct Case
    {
        const char* name;
        const char* file; // null: no joystick.dat
        bool asks;
    };
    const std::string known = "device {\n  name = Fake Stick\n  id = " + upper + "\n}\n";
    // Same name but another id: a device is known by its id, and the name does not help.
    const std::string other = "device {\n  name = Fake Stick\n  id = 00000000-0000-0000-0000-000000000000\n}\n";
    // The id after a nested block's closing brace no longer counts.
    const std::string late = "device {\n  axis {\n    id = 0\n  }\n  id = " + id + "\n}\n";
    const Case cases[] = {
        {"no file", nullptr, true},
        {"known in capitals", known.c_str(), false},
        {"other id", other.c_str(), true},
        {"id after a nested block", late.c_str(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one user folder, so the file of the case before has to go first.
        std::remove(folders.userFile("joystick.dat").c_str());
        if (c.file)
            folders.root.write("user/joystick.dat", c.file);
        prompts.prompts.clear();
        dialogPages.clear();
        recordDialogPages();
        // Makes a new window for the case. Otherwise initWindow would run init again on the last
        // one.
        makeWindow();
        initWindow();
        if (c.asks) {
            ASSERT_EQ(prompts.prompts.size(), 1u);
            EXPECT_EQ(prompts.prompts[0].title, QString("Configure simulator"));
            EXPECT_EQ(prompts.prompts[0].text, QString("New joystick detected.\nPlease check the configuration "
                                                       "and adjust\nthe settings to your needs.\n"));
            EXPECT_EQ(dialogPages, std::vector<int>{ConfigDialog::Joystick});
        } else {
            EXPECT_TRUE(prompts.prompts.empty());
            EXPECT_TRUE(dialogPages.empty());
        }
    }
}

TEST_F(Launcher, AcceptedSettingsAreWrittenAndAFailedWriteIsReported)
{
    MainWindow& w = makeWindow();
    // The dialog is accepted untouched, so the 42 set before it opened has to arrive in the file.
    prompts.onDialog = [](QDialog&) { return QDialog::Accepted; };
    launcherOptions.fov_angle = 42;
    w.openConfigDialog(0);
    VntOptions back;
    ASSERT_TRUE(back.read(folders.userFile("options.dat")));
    EXPECT_DOUBLE_EQ(back.fov_angle, 42);
    EXPECT_TRUE(prompts.prompts.empty());

    std::remove(folders.userFile("options.dat").c_str());
    // Writing below "options.dat" makes a folder of that name. It cannot be opened as a file for
    // writing, not even by root, whom plain file permissions would not stop.
    folders.root.write("user/options.dat/blocker", "a folder where the file should be");
    w.openConfigDialog(0);
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].title, QString("error"));
    EXPECT_EQ(prompts.prompts[0].text, QString("Couldn't write config file!\n.Please ensure that you have write "
                                               "access to\nthe installation directory"));
    // The failed write leaves the accepted value in memory.
    EXPECT_DOUBLE_EQ(launcherOptions.fov_angle, 42);
    std::vector<std::string> errors = logLines(folders, "error");
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        "Error: couldn't write config file " + folders.userFile("options.dat")),
              errors.end());

    prompts.prompts.clear();
    // The folder still blocks the file, so a write would bring the error box again. No prompt
    // means that a rejected dialog does not try to write.
    prompts.onDialog = [](QDialog&) { return QDialog::Rejected; };
    w.openConfigDialog(3);
    EXPECT_TRUE(prompts.prompts.empty());
}

// The settings dialog's scenery folders changed to these roots, and accepted.
void acceptSceneryRoots(RecordingPrompts& prompts, const QStringList& roots)
{
    // The roots are captured by value because the handler runs later, when the caller's temporary
    // list is gone. It stays in force until another one is set.
    prompts.onDialog = [roots](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>("scenery_path_list_");
        // An ASSERT would return without a value, which does not compile in a lambda that returns
        // a result. Hence the EXPECT followed by the if.
        EXPECT_NE(list, nullptr);
        if (list) {
            list->clear();
            list->addItems(roots);
        }
        return QDialog::Accepted;
    };
}

TEST_F(Launcher, NewSceneryPathKeepsTheSelectedSceneryOrSaysItIsGone)
{
    const QString demoRoot = QString::fromStdString(std::string(VT_BINARY_DIR) + "/data/scenery");
    const QString emptyRoot = QString::fromStdString(folders.root.file("empty"));
    folders.root.write("empty/readme.txt", "");
    launcherOptions.scenery_path = demoRoot.toStdString();
    MainWindow& w = makeWindow();
    LocationDialog& location = *w.locationDialog();
    location.loadSceneries();
    ASSERT_NE(location.currentScenery(), nullptr);
    // The path is copied as text, because accepting the dialog reloads the list and the scenery is
    // then recognised by its path. The last check needs it too, when the scenery is gone.
    const QString demo = location.currentScenery()->path();
    AirportDialog& airfield = *location.airportDialog();
    ASSERT_TRUE(airfield.selectAirport("Demo Valley"));
    airfield.selectRWY("18");
    airfield.setWinchLaunch();
    const double runwayLat = airfield.getLatitude();
    std::vector<VntTaskPoint> points(2);
    points[0].name = "A";
    points[0].lat = 47.1;
    points[1].name = "B";
    points[1].lat = 47.2;
    location.setTaskById(w.taskListDialog()->findOrAddTask(points)->id);

    // The empty root goes in front, so the path text changes although the demo scenery is still
    // found. The reload has to select it again.
    acceptSceneryRoots(prompts, {emptyRoot, demoRoot});
    w.openConfigDialog(0);
    EXPECT_EQ(launcherOptions.scenery_path, (emptyRoot + ";" + demoRoot).toStdString());
    EXPECT_TRUE(prompts.prompts.empty());
    ASSERT_NE(location.currentScenery(), nullptr);
    EXPECT_EQ(location.currentScenery()->path(), demo);
    // One entry: the reload replaces the list and does not add to it, and the empty root
    // contributes nothing.
    EXPECT_EQ(location.sceneryList()->count(), 1);
    // The airfield, runway, start and task the pilot chose stay.
    ASSERT_NE(airfield.getAirport(), nullptr);
    EXPECT_EQ(airfield.getAirport()->name, QString("Demo Valley"));
    EXPECT_EQ(airfield.getRunwayId(), QString("18"));
    EXPECT_TRUE(airfield.isWinchLaunch());
    EXPECT_DOUBLE_EQ(airfield.getLatitude(), runwayLat);
    ASSERT_NE(location.currentTask(), nullptr);
    ASSERT_EQ(location.currentTask()->points.size(), 2u);
    EXPECT_EQ(location.currentTask()->points[1].name, "B");

    // Now the root with the demo scenery is missing, so the selection cannot be restored. The
    // warning names the old path and the list ends up empty.
    acceptSceneryRoots(prompts, {emptyRoot});
    w.openConfigDialog(0);
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].kind, LauncherPrompt::Warning);
    EXPECT_EQ(prompts.prompts[0].title, QString("Scenery location changed"));
    EXPECT_EQ(prompts.prompts[0].text, "Couldn't find scenery '" + demo + "'\nPlease select an existing scenery.\n");
    EXPECT_EQ(location.sceneryList()->count(), 0);
}

TEST_F(Launcher, LoadAndSaveButtons)
{
    MainWindow& w = makeWindow();
    QTest::mouseClick(w.form()->loadButton, Qt::LeftButton); // cancelled
    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_EQ(prompts.fileDialogs[0].kind, LauncherPrompt::OpenFile);
    EXPECT_EQ(prompts.fileDialogs[0].title, QString("Choose a file to open"));
    EXPECT_EQ(prompts.fileDialogs[0].text, QString::fromStdString(folders.user + "/situation"));
    EXPECT_EQ(prompts.fileDialogs[0].filter, QString("Situation files (*.stn);;All Files (*)"));
    // A cancelled file dialog is no failure, so no error box follows.
    EXPECT_TRUE(prompts.prompts.empty());

    const QString missing = QString::fromStdString(folders.userFile("situation/none.stn"));
    prompts.chosenFile = missing;
    QTest::mouseClick(w.form()->loadButton, Qt::LeftButton);
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].title, QString("error"));
    EXPECT_EQ(prompts.prompts[0].text, "Load situation file <br><tt>" + missing + "</tt>\n failed!");

    // The pages cannot describe a flight yet, so every save fails and names the path.
    struct Case
    {
        const char* chosen;
        const char* saved;
    };
    // ".stn" is added where it is missing: "/tmp/a" becomes "/tmp/a.stn". The test for the ending
    // ignores case, so "/tmp/b.STN" stays as it is.
    for (const Case& c : {Case{"/tmp/a", "/tmp/a.stn"}, {"/tmp/b.STN", "/tmp/b.STN"}, {"/tmp/c.stn", "/tmp/c.stn"}}) {
        prompts.prompts.clear();
        prompts.chosenFile = c.chosen;
        QTest::mouseClick(w.form()->saveButton, Qt::LeftButton);
        EXPECT_EQ(prompts.fileDialogs.back().kind, LauncherPrompt::SaveFile);
        EXPECT_EQ(prompts.fileDialogs.back().title, QString("Choose a file to save"));
        ASSERT_EQ(prompts.prompts.size(), 1u);
        EXPECT_EQ(prompts.prompts[0].text, QString("Save situation file <br><tt>") + c.saved + "</tt>\n failed!");
    }
}

// The whole entry after the application object: the window shows, init runs on the named
// situation, and the loop ends with 0 when the window shuts down.
TEST_F(Launcher, RunLauncherInitialisesTheWindowAndReturnsTheLoopsCode)
{
    folders.addScenery("demo");
    // Held in named strings because argv stores just their character pointers, which have to stay
    // valid while runLauncher runs.
    const std::string userArg = "-userdir=" + folders.user;
    const std::string dataArg = "-datadir=" + folders.data;
    char name[] = "vt_gui";
    // Ends with a null pointer like a real argv; the count of 4 passed below leaves it out.
    std::vector<char*> argv = {name, const_cast<char*>(userArg.c_str()), const_cast<char*>(dataArg.c_str()),
                               const_cast<char*>("-stn=named.stn"), nullptr};
    QString titleWhileRunning;
    // runLauncher blocks in its event loop, so the check has to be queued beforehand. It then
    // looks for the window among the top-level widgets, as runLauncher makes its own and does not
    // hand it out.
    QTimer::singleShot(0, [&titleWhileRunning] {
        // Shut down after the walk: shutdown deletes pages whose combo-box popups are
        // top-level widgets of this list.
        MainWindow* window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<MainWindow*>(top))
                window = w;
        if (window) {
            titleWhileRunning = window->windowTitle();
            window->shutdown();
        }
    });
    EXPECT_EQ(runLauncher(4, argv.data()), 0);
    EXPECT_EQ(titleWhileRunning, QString("Ventora Simulator"));
    std::vector<std::string> info = logLines(folders, "info");
    // The bare name "named.stn" is resolved against the situation folder of the user folder given
    // on the command line.
    EXPECT_NE(std::find(info.begin(), info.end(), "MainWindow::loadSituation(" + folders.user + "/situation/named.stn)"),
              info.end());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folders.userFile("options.dat"))));
}

// Every bundled font loads, and each holds the family the style sheets name for it.
TEST_F(Launcher, BundleFontsHoldTheFamiliesTheStyleSheetsName)
{
    // Nine fonts are added in all; the table below checks the families of seven of them.
    EXPECT_EQ(addLauncherFonts(), 9);
    struct Case
    {
        const char* file;
        const char* family;
    };
    // The family is stored inside the font and need not match the file name: Oswald-Regular.ttf
    // holds "Liberation Sans Narrow". A style sheet must use the family.
    for (const Case& c : {Case{"Roboto-Medium.ttf", "Roboto"}, {"Roboto-Regular.ttf", "Roboto"},
                          {"Oswald-Regular.ttf", "Liberation Sans Narrow"}, {"Oswald-Bold.ttf", "Liberation Sans Narrow"},
                          {"Lato-Regular.ttf", "Lato"}, {"OpenSans-Semibold.ttf", "Open Sans"},
                          {"Montserrat-Bold.ttf", "DejaVu Sans"}}) {
        SCOPED_TRACE(c.file);
        // Returns a negative id when the font cannot be loaded, so the id is checked before its
        // families are asked for.
        int id = QFontDatabase::addApplicationFont(QString(":/fonts/") + c.file);
        ASSERT_GE(id, 0);
        EXPECT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList{c.family});
    }
}

// A user folder whose situation folder cannot be made: the situation there is tried, fails,
// and the launcher comes up on the default situation.
TEST_F(Launcher, SituationFolderThatCannotBeMadeFallsBackToTheDefaultSituation)
{
    folders.addScenery("demo");
    // A plain file takes the name, so the folder cannot be created.
    folders.root.write("other/situation", "a file where the folder should be");
    const std::string userArg = "-userdir=" + folders.root.path() + "/other";
    const std::string dataArg = "-datadir=" + folders.data;
    char name[] = "vt_gui";
    std::vector<char*> argv = {name, const_cast<char*>(userArg.c_str()), const_cast<char*>(dataArg.c_str()), nullptr};
    QTimer::singleShot(0, [] {
        MainWindow* window = nullptr; // shut down after the walk, as above
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<MainWindow*>(top))
                window = w;
        if (window)
            window->shutdown();
    });
    EXPECT_EQ(runLauncher(3, argv.data()), 0);
    // This run logs to the "other" user folder and not to the fixture's, so logLines cannot be
    // used. The whole log is printed when a check fails.
    const std::string log = TempDir::read(folders.root.path() + "/other/vt_gui.log");
    const std::string path = folders.root.path() + "/other/situation/VUVozivori.stn";
    EXPECT_NE(log.find("cannot be made: situations are neither read nor saved"), std::string::npos) << log;
    EXPECT_NE(log.find("[info]: MainWindow::loadSituation(" + path + ")"), std::string::npos) << log;
    EXPECT_NE(log.find("[error]: Couldn't load situation file \"" + path + "\"!"), std::string::npos) << log;
    // The options are still written: the failure concerns the situation folder and not the user
    // folder around it.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folders.root.path() + "/other/options.dat")));
}

// Units changed while the dialog ran reach displayUnits when it is accepted, not when it
// is cancelled.
TEST_F(Launcher, AcceptedUnitsBecomeTheDisplayUnits)
{
    MainWindow& w = makeWindow();
    struct Case
    {
        int result;
        int displayAfter;
    };
    for (const Case& c : {Case{QDialog::Rejected, 0}, {QDialog::Accepted, 1}}) {
        SCOPED_TRACE(c.result);
        // Both values go back to 0 for each case, so that a 1 afterwards comes from this case's
        // dialog.
        launcherOptions.units = 0;
        displayUnits = 0;
        // Holds a reference to the loop's case, so the handler must not run once the loop is over.
        prompts.onDialog = [&c](QDialog& dialog) {
            dialog.findChild<QComboBox*>("units_")->setCurrentIndex(1); // Imperial
            return c.result;
        };
        w.openConfigDialog(0);
        EXPECT_EQ(displayUnits, c.displayAfter);
    }
}

// A joined server is left on shutdown, unless the simulator was just launched: it goes on
// with the same connection.
TEST_F(Launcher, ShutdownLeavesTheServerUnlessLaunching)
{
    for (bool launching : {false, true}) {
        SCOPED_TRACE(launching);
        MainWindow& w = makeWindow();
        // The flags are set by hand; no server is involved. Shutdown must clear both when
        // launching is false and leave both set when it is true, so the expected value equals
        // launching.
        w.mpConnected = true;
        w.multiplayerMode = true;
        w.launching = launching;
        w.shutdown();
        EXPECT_EQ(w.mpConnected, launching);
        EXPECT_EQ(w.multiplayerMode, launching);
        EXPECT_TRUE(prompts.prompts.empty());
    }
}
