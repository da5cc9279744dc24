/*
 * Presses the launcher's Fly and Resume buttons and checks which program starts, with which
 * arguments and folder, and how the launcher itself ends. A shell script takes the simulator's
 * place in the temporary bin folder and leaves its arguments and working folder in two files
 * there. A test puts the script in place, runs the event loop until the launcher exits it, then
 * waits for both files before reading them, because the script runs in another process. Refused
 * starts are checked without a loop, since the launcher stays open.
 */
#include "SituationFileFixture.h"

#include "launcher/setup/AircraftDialog.h"
#include "ui_MainWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <filesystem>
#include <thread>

#include <sys/stat.h>

namespace {

class Launch : public SituationWindow
{
public:
    void SetUp() override
    {
        // A launch changes the working folder of the whole process, so the old one is noted here
        // and put back in TearDown; otherwise later tests would start in this test's bin folder.
        savedDir_ = QDir::currentPath();
        SituationWindow::SetUp();
    }
    void TearDown() override
    {
        SituationWindow::TearDown();
        QDir::setCurrent(savedDir_);
    }
    std::string bin() const { return folders.root.path() + "/bin"; }
    // A vtsim that records its arguments and its working folder next to itself.
    void addStandIn()
    {
        // Both records are written under .tmp names and then renamed, so a file with its final
        // name is complete. printf puts each argument on its own line, which keeps an argument
        // with spaces in one piece.
        const std::string script = folders.root.write(
            "bin/vtsim", "#!/bin/sh\nhere=$(dirname \"$0\")\npwd > \"$here/cwd.tmp\"\n"
                         "printf '%s\\n' \"$@\" > \"$here/args.tmp\"\n"
                         "mv \"$here/cwd.tmp\" \"$here/cwd\"\nmv \"$here/args.tmp\" \"$here/args\"\n");
        // The script can be started as a program only with its execute bit set.
        chmod(script.c_str(), 0755);
    }
    // What the stand-in recorded, once it has run.
    bool waitForStandIn()
    {
        // 200 tries 50 ms apart give the script about 10 seconds.
        for (int i = 0; i < 200; ++i) {
            if (std::filesystem::exists(bin() + "/args") && std::filesystem::exists(bin() + "/cwd"))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Presses the button inside the event loop; the loop's exit code, or -1 when the
    // launcher did not end it.
    int pressAndRun(QPushButton* button)
    {
        // The click waits for the loop, because an exit requested before exec has begun would be
        // lost.
        QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        QTimer guard; // stopped with this call, so it cannot end a later test's loop
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        guard.start(30000);
        return QCoreApplication::exec();
    }

private:
    QString savedDir_;
};

// Resolves symbolic links, so two spellings of one folder compare equal, for example when the
// temporary folder is reached through a link.
std::string canonical(const std::string& path)
{
    return std::filesystem::weakly_canonical(path).string();
}

} // namespace

TEST_F(Launch, FlyNowWritesTheFileStartsTheSimulatorInTheProgramFolderAndEndsWithoutLogout)
{
    addStandIn();
    setFixedState();
    window->multiplayerMode = true;
    window->mpConnected = true;
    window->mpPlayerId = 7;
    // Removed first, so finding it at the end shows that this launch wrote it.
    const std::string options = folders.userFile("aircraft/vt-trainer/options.dat");
    std::filesystem::remove(options);

    EXPECT_EQ(pressAndRun(window->form()->flyButton), 0);
    ASSERT_TRUE(waitForStandIn());
    EXPECT_EQ(TempDir::read(bin() + "/args"), "-stn=VUVozivori.stn\n");
    // pwd ends its output with a line feed, which is cut off before the comparison.
    EXPECT_EQ(canonical(TempDir::read(bin() + "/cwd").substr(0, TempDir::read(bin() + "/cwd").size() - 1)),
              canonical(bin()));
    EXPECT_EQ(canonical(QDir::currentPath().toStdString()), canonical(bin()));
    EXPECT_TRUE(prompts.prompts.empty());
    EXPECT_TRUE(window->isShutDown());
    EXPECT_TRUE(window->launching);
    EXPECT_TRUE(window->mpConnected); // no logout: the simulator goes on with the player id
    const std::string text = TempDir::read(stnPath("VUVozivori.stn"));
    EXPECT_NE(text.find("multiplayer = true\n"), std::string::npos);
    EXPECT_NE(text.find("mp_player_id = 7\n"), std::string::npos);
    EXPECT_NE(text.find("aircraftId\t = vt-trainer\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(options));
}

TEST_F(Launch, GivenFoldersArePassedOnToTheSimulator)
{
    addStandIn();
    // With the folders given, each is passed as an argument of its own after the file; the first
    // test, without them, expects the file alone.
    GivenFolders given;
    EXPECT_EQ(pressAndRun(window->form()->flyButton), 0);
    ASSERT_TRUE(waitForStandIn());
    EXPECT_EQ(TempDir::read(bin() + "/args"),
              "-stn=VUVozivori.stn\n-datadir=" + Btk::dataDir + "\n-userdir=" + folders.user + "\n");
}

TEST_F(Launch, ResumePassesResumeAndLeavesTheFileAlone)
{
    addStandIn();
    // Fly would write to this same file, so the surviving marker text shows that Resume writes
    // nothing there.
    const std::string kept = folders.root.write("user/situation/VUVozivori.stn", "aircraftId = kept\n");
    EXPECT_EQ(pressAndRun(window->form()->resumeButton), 0);
    ASSERT_TRUE(waitForStandIn());
    EXPECT_EQ(TempDir::read(bin() + "/args"), "-resume\n");
    EXPECT_EQ(TempDir::read(kept), "aircraftId = kept\n");
    EXPECT_TRUE(prompts.prompts.empty());
}

TEST_F(Launch, FailedStartsTellWhyAndCloseAsQuitDoes)
{
    struct Case
    {
        const char* name;
        bool makeBin;
        std::string text;
    };
    const Case cases[] = {
        {"no simulator program", true, "couldn't launch simulator kernel!\nreason: vtsim failed\nPlease check installation\n"},
        {"no program folder", false, "couldn't find bin directory!\n" + bin() + "\nPlease check installation\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first round uses the window from SetUp; each round ends by destroying its window, so
        // the next one needs a new one.
        if (!window) {
            window = std::make_unique<MainWindow>(nullptr);
            window->show();
            window->init(QString::fromStdString(folders.userFile("situation/none.stn")));
        }
        std::filesystem::remove_all(bin());
        if (c.makeBin)
            std::filesystem::create_directories(bin());
        prompts.prompts.clear();
        // A failed start still ends the loop with 0, and not through the guard's -1.
        EXPECT_EQ(pressAndRun(window->form()->flyButton), 0);
        ASSERT_EQ(prompts.prompts.size(), 1u);
        EXPECT_EQ(prompts.prompts[0].kind, LauncherPrompt::Critical);
        EXPECT_EQ(prompts.prompts[0].title, QString("Error"));
        EXPECT_EQ(prompts.prompts[0].text.toStdString(), c.text);
        EXPECT_TRUE(window->isShutDown());
        EXPECT_FALSE(window->launching);
        EXPECT_EQ(window->aircraftDialog(), nullptr); // the pages are gone, as after Quit
        window.reset();
    }
}

TEST_F(Launch, NothingChosenWarnsAndTheLauncherStays)
{
    addStandIn();
    struct Case
    {
        const char* name;
        std::function<void(MainWindow&)> take;
        QString title, text;
    };
    // In this order: the scenery goes first, then the aircraft too, which is checked first.
    const Case cases[] = {
        {"no scenery", [](MainWindow& w) { w.locationDialog()->clearSceneryList(); }, "No scenery selected",
         "You must select a scenery before continuing."},
        {"no aircraft", [](MainWindow& w) { w.aircraftDialog()->clearAircraftList(); }, "No aircraft selected",
         "You must select an aircraft before continuing."},
    };
    for (const Case& c : cases) {
        c.take(*window);
        for (QPushButton* button : {window->form()->flyButton, window->form()->resumeButton}) {
            SCOPED_TRACE(std::string(c.name) + " " + button->text().toStdString());
            prompts.prompts.clear();
            QTest::mouseClick(button, Qt::LeftButton);
            // One prompt only, even in the second round, where both scenery and aircraft are
            // missing.
            ASSERT_EQ(prompts.prompts.size(), 1u);
            EXPECT_EQ(prompts.prompts[0].kind, LauncherPrompt::Warning);
            EXPECT_EQ(prompts.prompts[0].title, c.title);
            EXPECT_EQ(prompts.prompts[0].text, c.text);
            EXPECT_FALSE(window->isShutDown());
        }
    }
    EXPECT_FALSE(std::filesystem::exists(bin() + "/args"));
    EXPECT_FALSE(std::filesystem::exists(stnPath("VUVozivori.stn")));
}
