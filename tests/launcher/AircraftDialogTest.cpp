// The aircraft page under Xvfb: the scan, the selection and when it writes the user's
// options, the panels, the weight and balance, and the 3D preview on Mesa.
#include "AircraftFixture.h"
#include "support/LogCapture.h"

#include "engine/GngCubeMap.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngState.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/setup/AircraftDialog.h"
#include "launcher/setup/AircraftGraphicsScene.h"
#include "launcher/setup/AircraftInfoDialog.h"
#include "launcher/setup/AircraftInfoPanel.h"
#include "launcher/setup/AircraftMenuBar.h"
#include "launcher/setup/AircraftOptionsDialog.h"
#include "launcher/setup/AircraftSelect.h"
#include "launcher/setup/MassSlider.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drives the aircraft page as a user would, by clicks, keys and mouse drags, and checks what
// reaches its panels, the log, the user's options files and the GL picture. The fixture resets the
// global launcher options around each test, holds the data and user folders, and lets
// ColourPrompts answer the colour dialog. A typical test writes aircraft folders or switches to
// the demo data, sets the options, opens a page and only then calls loadAircraft. That order
// matters, because options set later would not be in force when the page is built. Tests of
// textures or GL calls paint a frame first by grabbing it.
class ColourPrompts : public RecordingPrompts
{
public:
    // Ignores the initial colour and returns the preset one at once. The counter lets a test tell
    // a cancelled dialog from one that was not opened.
    QColor color(const QColor& initial, QWidget*) override
    {
        ++colourDialogs;
        return chosenColour;
    }
    QColor chosenColour; // invalid: the dialog is cancelled
    int colourDialogs = 0;
};

class AircraftDialogTest : public testing::Test
{
protected:
    AircraftDialogTest()
    {
        // The options are global, so a value such as fsaa set by one test would otherwise still
        // hold in the next. The destructor repeats the reset for tests of other fixtures in the
        // same program.
        launcherOptions = VntOptions();
    }
    ~AircraftDialogTest() override { launcherOptions = VntOptions(); }

    // A page shown on screen, so that its GL view has a context.
    std::unique_ptr<AircraftDialog> page()
    {
        auto dialog = std::make_unique<AircraftDialog>();
        dialog->resize(900, 640);
        dialog->show();
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this method
        // must return the page. If the window is not exposed in time the test is marked failed but
        // goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    // Moves only the data directory, for tests that need real models. It has to run before
    // loadAircraft, which scans that directory.
    void useDemoData()
    {
        Btk::dataDir = builtDataDir();
    }

    // Members are built in declaration order and a widget needs a QApplication, so this one stays
    // first. As a reference it does not end the application with the fixture.
    QApplication& app = launcherApplication();
    AircraftFolders folders;
    ColourPrompts prompts;
};

// Ids in row order. The static cast relies on the bar holding nothing but AircraftSelect items.
QStringList listed(AircraftDialog& dialog)
{
    QStringList ids;
    for (int row = 0; row < dialog.aircraftBar()->count(); ++row)
        ids << static_cast<AircraftSelect*>(dialog.aircraftBar()->item(row))->id();
    return ids;
}

// Saves a picture of the widget in the build tree for a person to look at; no check depends on it.
void writeGrab(QWidget& widget, const std::string& name)
{
    widget.grab().save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/" + name));
}

} // namespace

TEST_F(AircraftDialogTest, ScanListsFoldersByNameIgnoringCaseAndSelectsTheFirstThatLoads)
{
    // The digit sorts before the letters, so this folder would be the first choice. Without
    // mass.dat it does not load, and the first selection falls to A.
    AircraftFiles broken;
    broken.writeMass = false;
    folders.addAircraft("0broken", broken);
    // Made in the order b, A, c, so the expected A, b, c cannot simply be the order of creation.
    for (const char* id : {"b", "A", "c"}) {
        AircraftFiles files;
        files.config = std::string("aircraft_type = Z type of ") + id + "\n";
        folders.addAircraft(id, files);
    }
    auto dialog = page();
    // Connected before loadAircraft, because the first selection is made inside that call. A count
    // of one shows that the scan does not select each aircraft on its way.
    QSignalSpy changed(dialog.get(), &AircraftDialog::aircraftChanged);
    dialog->loadAircraft();
    EXPECT_EQ(listed(*dialog), QStringList({"A", "b", "c"}));
    ASSERT_TRUE(dialog->currentAircraft());
    EXPECT_EQ(dialog->currentAircraft()->id(), "A");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(dialog->namePanel()->nameText(), "Z type of A");

    EXPECT_TRUE(dialog->selectAircraft(QString("c")));
    // An unknown id returns false and leaves the selection alone: c is still current on the next
    // line.
    EXPECT_FALSE(dialog->selectAircraft(QString("none")));
    EXPECT_EQ(dialog->currentAircraft()->id(), "c");
    EXPECT_TRUE(dialog->selectFirstAircraft());
    EXPECT_EQ(dialog->currentAircraft()->id(), "A");
    // Clearing must also reset the current aircraft, since the items it pointed to are gone from
    // the list.
    dialog->clearAircraftList();
    EXPECT_EQ(dialog->currentAircraft(), nullptr);
    EXPECT_FALSE(dialog->selectFirstAircraft());
}

// Downloaded aircraft may carry links to devices or FIFOs in place of their files: the
// page still comes up, lists the aircraft that read and names the others in the log.
TEST_F(AircraftDialogTest, AnAircraftWhoseFilesAreNotRegularIsLeftOutWithTheReason)
{
    alarm(60); // a regression blocks in an open: end the program rather than hang the suite
    struct Case { const char* id; const char* file; const char* reason; };
    const Case cases[] = {
        {"cfg-zero", "aircraft.cfg", "a device"},
        {"cfg-fifo", "aircraft.cfg", "a FIFO"},
        {"info-fifo", "info/index.htm", "a FIFO"},
        {"icon-fifo", "icon.png", ""},
        {"mass-zero", "mass.dat", "a device"},
    };
    // A sound aircraft among the bad ones shows that the scan goes on past a refusal.
    folders.addAircraft("good");
    for (const Case& c : cases) {
        // The folder is first written complete and then has one file replaced, so that each case
        // can fail for that file alone.
        const std::string path = folders.addAircraft(c.id) + "/" + c.file;
        std::filesystem::remove(path);
        // Reading /dev/zero never reaches an end, and opening a FIFO for reading blocks until a
        // writer comes. The icon case has an empty reason and so takes the FIFO branch, as its id
        // says.
        if (std::string(c.reason) == "a device")
            std::filesystem::create_symlink("/dev/zero", path);
        else
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
    }
    LogCapture log;
    auto dialog = page();
    dialog->loadAircraft();
    EXPECT_EQ(listed(*dialog), QStringList({"good"}));
    for (const Case& c : cases) {
        const std::string folder = folders.root.path() + "/data/aircraft/" + c.id;
        EXPECT_TRUE(log.contains("Aircraft " + std::string(c.id) + " not listed: its files in " + folder))
            << c.id << "\n" << log.text();
        // With an empty reason only the "not listed" line is demanded, not a "Refused to read"
        // line.
        if (*c.reason) {
            EXPECT_TRUE(log.contains("Refused to read " + folder + "/" + c.file + ": " + c.reason)) << c.id;
        }
    }
    // Cancels the pending alarm, which would otherwise end the program in the middle of a later
    // test.
    alarm(0);
}

TEST_F(AircraftDialogTest, NextAndPreviousWrapAround)
{
    for (const char* id : {"a1", "a2", "a3"})
        folders.addAircraft(id);
    auto dialog = page();
    dialog->loadAircraft();
    struct Step {
        QPushButton* button;
        const char* expected;
    };
    // The selection starts at a1, so the first click goes backwards over the start to a3. The four
    // clicks forward then give a1, a2, a3, a1 and pass the end twice.
    const Step steps[] = {{dialog->prevButton(), "a3"}, {dialog->nextButton(), "a1"}, {dialog->nextButton(), "a2"},
                          {dialog->nextButton(), "a3"}, {dialog->nextButton(), "a1"}};
    for (const Step& step : steps) {
        QTest::mouseClick(step.button, Qt::LeftButton);
        // Stops the test here if nothing is selected, as the next line dereferences the pointer.
        ASSERT_TRUE(dialog->currentAircraft());
        EXPECT_EQ(dialog->currentAircraft()->id(), step.expected);
    }
}

TEST_F(AircraftDialogTest, InfoClosesSettingsAndTheOtherWayRound)
{
    folders.addAircraft("ac");
    auto dialog = page();
    dialog->loadAircraft();
    QPushButton* settings = dialog->menuBar()->settingsButton();
    QPushButton* info = dialog->menuBar()->infoButton();
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_TRUE(dialog->optionsPanel()->isVisible());
    EXPECT_FALSE(dialog->infoDialog()->isVisible());
    QTest::mouseClick(info, Qt::LeftButton);
    // The button has to follow its panel. Were it still checked, the next click would uncheck it
    // instead of opening the settings again.
    EXPECT_FALSE(settings->isChecked());
    EXPECT_FALSE(dialog->optionsPanel()->isVisible());
    EXPECT_TRUE(dialog->infoDialog()->isVisible());
    // "Test" is the heading of the info page that AircraftFiles writes by default; toPlainText
    // leaves out the markup.
    EXPECT_TRUE(dialog->infoDialog()->browser()->toPlainText().contains("Test"));
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_FALSE(info->isChecked());
    EXPECT_TRUE(dialog->optionsPanel()->isVisible());
    EXPECT_FALSE(dialog->infoDialog()->isVisible());
    // A click on the button of the open panel closes it, so both panels can be shut at once.
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_FALSE(dialog->optionsPanel()->isVisible());
}

TEST_F(AircraftDialogTest, EditedRegistrationIsWrittenAtOnce)
{
    folders.addAircraft("ac");
    auto dialog = page();
    dialog->loadAircraft();
    dialog->menuBar()->settingsButton()->click();
    // Found by object name and type. A renamed or retyped widget gives null, which the ASSERT
    // catches.
    auto* edit = dialog->optionsPanel()->findChild<QLineEdit*>("reg_edit_");
    ASSERT_TRUE(edit);
    // Loading the aircraft and opening the panel have written nothing, so the file read below
    // comes from the edit.
    EXPECT_FALSE(std::filesystem::exists(folders.userOptionsPath("ac")));
    edit->setFocus();
    // Without the selection the keys would be added to the registration already in the field.
    edit->selectAll();
    QTest::keyClicks(edit, "D-KNEW");
    // Return finishes the edit. The file must be there straight away, with no change of aircraft
    // and no closing of the page.
    QTest::keyClick(edit, Qt::Key_Return);
    const std::string written = TempDir::read(folders.userOptionsPath("ac"));
    EXPECT_NE(written.find("aircraft_reg = D-KNEW\n"), std::string::npos) << written;
    EXPECT_EQ(dialog->currentAircraft()->registration(), "D-KNEW");
}

TEST_F(AircraftDialogTest, NewSelectionWritesThePreviousAircraftsFileFirst)
{
    folders.addAircraft("first");
    folders.addAircraft("second");
    auto dialog = page();
    dialog->loadAircraft();
    // Clears away anything written so far, so that a file seen in the lambda below stems from the
    // click.
    std::filesystem::remove_all(folders.user + "/aircraft");
    std::vector<bool> firstWrittenWhenChanged;
    // The lambda runs while the signal is being emitted and records whether the file exists at
    // that moment. A look after the click would show that it was written, but not that it was
    // written first.
    QObject::connect(dialog.get(), &AircraftDialog::aircraftChanged, [&](AircraftSelect*) {
        firstWrittenWhenChanged.push_back(std::filesystem::exists(folders.userOptionsPath("first")));
    });
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    ASSERT_EQ(firstWrittenWhenChanged.size(), 1u);
    EXPECT_TRUE(firstWrittenWhenChanged[0]);
    // Only the aircraft being left is written, not the one just chosen.
    EXPECT_FALSE(std::filesystem::exists(folders.userOptionsPath("second")));
}

TEST_F(AircraftDialogTest, EnvMappingSwitchDecidesTheShinyMaterial)
{
    useDemoData();
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        // Set before the page is made, hence a new page for each value.
        launcherOptions.env_mapping = on;
        auto dialog = page();
        // Starts after the page is up, so the loading line has to come from loadAircraft.
        LogCapture log;
        dialog->loadAircraft();
        ASSERT_TRUE(dialog->selectAircraft(QString("vt-trainer")));
        GngNode* model = dialog->currentAircraft()->modelHolder()->child(0);
        // Texture unit 1 is where the environment map belongs. A model without a state counts as
        // having no texture there.
        GngTexture* unit1 = model->state() ? model->state()->getTexUnit(1).texture.get() : nullptr;
        EXPECT_EQ(unit1 != nullptr, on);
        EXPECT_EQ(dynamic_cast<GngCubeMap*>(unit1) != nullptr, on);
        EXPECT_EQ(log.contains("Loading environment map: " + builtDataDir() + "/textures/env_<face>.tif"), on);
        EXPECT_EQ(GngState::envMapping, on);
    }
}

TEST_F(AircraftDialogTest, WeightAndBalanceShowsTruncatedControlsAndTheExactTotal)
{
    AircraftFiles files;
    files.mass = "mtow = 525.5\nseat {\n name = Pilot\n mass = 75.6\n}\nwater {\n name = Fixed\n max = 0\n}\n"
                 "fuel {\n name = Tank\n capacity = 40\n default_level = 10\n}\nmass {\n name = Frame\n mass = 300\n}\n";
    folders.addAircraft("wb", files);
    auto dialog = page();
    // Connected before loading: filling the panel sets its fields too, and that must not be
    // reported as an edit by the user.
    QSignalSpy registration(dialog->optionsPanel(), &AircraftOptionsDialog::registrationChanged);
    QSignalSpy comp(dialog->optionsPanel(), &AircraftOptionsDialog::compIdChanged);
    dialog->loadAircraft();
    EXPECT_EQ(registration.count(), 0);
    EXPECT_EQ(comp.count(), 0);

    AircraftOptionsDialog* panel = dialog->optionsPanel();
    auto* total = panel->findChild<QLineEdit*>("tot_weight_");
    auto* maximum = panel->findChild<QLineEdit*>("max_weight_");
    // 75.6 for the seat, 0 for the water, 10 for the fuel and 300 for the frame make 385.6.
    // Summing the slider's whole number 75 instead would give 385.
    EXPECT_EQ(total->text(), "385.6");
    EXPECT_EQ(maximum->text(), "525.5");
    // A reference into the panel's own stations, so the level read further down is the current
    // one. It must not be used after the second setAircraft, which fills the panel anew.
    const LoadStation& pilot = panel->seats().at(0);
    ASSERT_TRUE(pilot.slider);
    EXPECT_EQ(pilot.slider->value(), 75);
    EXPECT_EQ(pilot.slider->maximum(), 110);
    const LoadStation& fixed = panel->water().at(0);
    EXPECT_EQ(fixed.slider->minimum(), 0);
    EXPECT_EQ(fixed.slider->maximum(), 0);
    // With minimum and maximum both 0 the slider clamps the 20 back to 0.
    fixed.slider->setValue(20);
    EXPECT_EQ(fixed.slider->value(), 0);

    // Moving a slider moves its spin box, the level and the total; the spin box the slider.
    pilot.slider->setValue(90);
    EXPECT_DOUBLE_EQ(pilot.level, 90.0);
    // 90 + 0 + 10 + 300.
    EXPECT_EQ(total->text(), "400");
    QList<QSpinBox*> spins = panel->findChildren<QSpinBox*>();
    // One each for the seat, the water and the fuel; the fixed mass has no control.
    ASSERT_EQ(spins.size(), 3);
    QSpinBox* pilotSpin = nullptr;
    // The spin boxes are told apart by their suffix, " kg" being that of the seat.
    for (QSpinBox* spin : spins)
        if (spin->suffix() == " kg")
            pilotSpin = spin;
    ASSERT_TRUE(pilotSpin);
    EXPECT_EQ(pilotSpin->value(), 90);
    pilotSpin->setValue(60);
    EXPECT_EQ(pilot.slider->value(), 60);
    // 60 + 0 + 10 + 300: a change by the spin box reaches the total just as one by the slider
    // does.
    EXPECT_EQ(total->text(), "370");
    // A second fill empties the panel first.
    panel->setAircraft(dialog->currentAircraft());
    // Three and not six: the old spin boxes must have left the panel by the time setAircraft
    // returns.
    EXPECT_EQ(panel->findChildren<QSpinBox*>().size(), 3);
    EXPECT_EQ(registration.count(), 0);
}

TEST_F(AircraftDialogTest, CancelledColourDialogChangesNothing)
{
    AircraftFiles files;
    // Gives the aircraft a valid colour that the cancelled dialog could wrongly replace.
    files.config += "reg_color = [ 0 0 1 ]\n";
    folders.addAircraft("ac", files);
    auto dialog = page();
    dialog->loadAircraft();
    AircraftOptionsDialog* panel = dialog->optionsPanel();
    QSignalSpy registration(panel, &AircraftOptionsDialog::registrationChanged);
    auto* button = panel->findChild<QToolButton*>("reg_color_button_");
    QTest::mouseClick(button, Qt::LeftButton);
    // The dialog did open, so the unchanged colour below is due to the cancelling and not to a
    // click that went nowhere.
    EXPECT_EQ(prompts.colourDialogs, 1);
    EXPECT_EQ(panel->regColor(), QColor(0, 0, 255));
    EXPECT_EQ(registration.count(), 0);
    EXPECT_FALSE(std::filesystem::exists(folders.userOptionsPath("ac")));

    prompts.chosenColour = QColor(200, 10, 10);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(panel->regColor(), QColor(200, 10, 10));
    EXPECT_EQ(registration.count(), 1);
    const std::string written = TempDir::read(folders.userOptionsPath("ac"));
    // Each channel is written as a fraction of 255 with six significant digits: 200 / 255 =
    // 0.784314 and 10 / 255 = 0.0392157.
    EXPECT_NE(written.find("reg_color    = [ 0.784314 0.0392157 0.0392157 ]"), std::string::npos) << written;
}

TEST_F(AircraftDialogTest, PreviewShowsTheDemoGliderOverTheSky)
{
    useDemoData();
    auto dialog = page();
    dialog->loadAircraft();
    ASSERT_TRUE(dialog->selectAircraft(QString("vt-trainer")));
    AircraftGraphicsScene* view = dialog->scene();
    // Zoomed out and turned first: selecting again fits the view anew.
    view->trackball().tz = -500.0f;
    ASSERT_TRUE(dialog->selectAircraft(QString("vt-tug")));
    ASSERT_TRUE(dialog->selectAircraft(QString("vt-trainer")));
    const float radius = dialog->currentAircraft()->modelHolder()->getBound().radius;
    EXPECT_GT(radius, 5.0f); // a 17 m glider
    EXPECT_FLOAT_EQ(view->trackball().tz, -radius);
    EXPECT_DOUBLE_EQ(view->zoomScale(), radius);
    // Element 14 is the z translation of a column-major OpenGL matrix: the camera itself has moved
    // back by the radius, not just the trackball.
    EXPECT_FLOAT_EQ(view->camera()->view[14], -radius);

    const QImage frame = view->grabFramebuffer();
    // A point on the left edge at half height, where the model is not expected to reach. The
    // tolerance of 0.01 is about two and a half steps of an 8-bit channel.
    const QColor corner = frame.pixelColor(2, frame.height() / 2);
    EXPECT_NEAR(corner.redF(), 0.3, 0.01);
    EXPECT_NEAR(corner.greenF(), 0.5, 0.01);
    EXPECT_NEAR(corner.blueF(), 0.7, 0.01);
    int modelPixels = 0;
    // Looks at every second pixel both ways, a quarter of the picture. One counts as the model
    // when its red or blue is more than 0.05 away from the sky.
    for (int y = 0; y < frame.height(); y += 2)
        for (int x = 0; x < frame.width(); x += 2) {
            const QColor c = frame.pixelColor(x, y);
            if (std::abs(c.redF() - 0.3) > 0.05 || std::abs(c.blueF() - 0.7) > 0.05)
                ++modelPixels;
        }
    // One two-hundredth of all pixels is about 2 % of those sampled: at 400 x 300, 600 out of
    // 30000.
    EXPECT_GT(modelPixels, frame.width() * frame.height() / 200) << "the glider is not drawn";
    frame.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/launcher-aircraft-preview.png"));

    dialog->menuBar()->settingsButton()->click();
    // Runs the event loop for a moment so that the opened panel is laid out and painted before the
    // picture is taken.
    QTest::qWait(50);
    writeGrab(*dialog, "launcher-aircraft-settings.png");
    dialog->menuBar()->infoButton()->click();
    QTest::qWait(50);
    writeGrab(*dialog, "launcher-aircraft-info.png");
}

TEST_F(AircraftDialogTest, RegistrationTexturesFollowTheFboSwitchAndTheNodes)
{
    useDemoData();
    struct Case {
        bool useFbo;
        bool texturesMade;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.useFbo);
        launcherOptions.use_fbo = c.useFbo;
        auto dialog = page();
        dialog->loadAircraft();
        ASSERT_TRUE(dialog->selectAircraft(QString("vt-trainer")));
        // Paints a frame, so that the textures have had their chance to be made before they are
        // looked for.
        dialog->scene()->grabFramebuffer();
        EXPECT_EQ(dialog->scene()->registrationTexture() != nullptr, c.texturesMade);
        EXPECT_EQ(dialog->scene()->compTexture() != nullptr, c.texturesMade);
    }

    // A model without the designated nodes: one warning of each kind, and no texture.
    AircraftFiles files;
    files.config = "aircraft_type = Plain\nreg_color = [ 0 0 0 ]\naircraft_reg = D-NONE\ncomp_id = N\n"
                   "ext_visual {\n file = plain.gng\n}\n";
    // Starts from an empty data folder, so that "plain" is the only aircraft the scan finds.
    std::filesystem::remove_all(folders.data);
    folders.addAircraft("plain", files);
    std::filesystem::copy_file(builtDataDir() + "/aircraft/vt-trainer/vt-trainer-cockpit.gng",
                               folders.data + "/aircraft/plain/plain.gng");
    // Back from the demo data to the fixture's folder. The font is copied along so that a missing
    // font cannot be the cause of the missing texture.
    Btk::dataDir = folders.data;
    std::filesystem::create_directories(folders.data + "/fonts");
    std::filesystem::copy_file(builtDataDir() + "/fonts/reg.ttf", folders.data + "/fonts/reg.ttf");
    // use_fbo is still true from the last case, so it is the model and not the switch that
    // prevents the textures.
    auto dialog = page();
    LogCapture log;
    dialog->loadAircraft();
    dialog->scene()->grabFramebuffer();
    EXPECT_TRUE(log.contains("D-NONE: No registration nodes found -- skipping")) << log.text();
    EXPECT_TRUE(log.contains("N: No comp. id nodes found -- skipping")) << log.text();
    EXPECT_FALSE(dialog->scene()->registrationTexture());
}

TEST_F(AircraftDialogTest, MultisampleOnlyWithFsaa)
{
    useDemoData();
    for (int fsaa : {0, 4}) {
        SCOPED_TRACE(fsaa);
        launcherOptions.fsaa = fsaa;
        auto dialog = page();
        dialog->loadAircraft();
        dialog->scene()->grabFramebuffer(); // first paint: set-up and textures
        GngGLRecorder recorder;
        recorder.start();
        dialog->scene()->grabFramebuffer();
        recorder.stop();
        const int enables = recorder.count("glEnable", GL_MULTISAMPLE);
        const int disables = recorder.count("glDisable", GL_MULTISAMPLE);
        // With 4 samples a frame switches multisampling on once and off once, leaving no state
        // behind; with 0 it does not touch it.
        EXPECT_EQ(enables, fsaa > 0 ? 1 : 0) << recorder.listing();
        EXPECT_EQ(disables, fsaa > 0 ? 1 : 0);
    }
}

TEST_F(AircraftDialogTest, MouseTurnsAndZoomsThePreview)
{
    useDemoData();
    auto dialog = page();
    dialog->loadAircraft();
    AircraftGraphicsScene* view = dialog->scene();
    const float tz = view->trackball().tz;
    const QPoint centre(view->width() / 2, view->height() / 2);
    // Right button: the first move only takes the reference; moving up moves the model away.
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, centre);
    // Built by hand so that the event carries the held button in its buttons() while naming none
    // as its cause.
    QMouseEvent first(QEvent::MouseMove, centre + QPoint(0, 40), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(view, &first);
    EXPECT_FLOAT_EQ(view->trackball().tz, tz);
    QMouseEvent up(QEvent::MouseMove, centre, Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(view, &up);
    // The height of the view counts as 2 units: in a view 400 pixels high, 40 pixels are 0.2, and
    // tz falls by 0.2 times the zoom scale.
    const double travel = 2.0 * 40 / view->height();
    EXPECT_NEAR(view->trackball().tz, tz - travel * view->zoomScale(), 1e-3);
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, centre);

    // Left button: a drag to the right turns about +y.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, centre);
    QMouseEvent right(QEvent::MouseMove, centre + QPoint(30, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &right);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, centre + QPoint(30, 0));
    EXPECT_GT(view->trackball().rotation()[1], 0.0);
    // A purely horizontal drag must not tilt the model about x.
    EXPECT_NEAR(view->trackball().rotation()[0], 0.0, 1e-9);
    EXPECT_FALSE(view->trackball().dragging());
}

namespace {
// Kept outside the fixture because recordExit is a free function with no other place for its
// argument. The value -1 means that it was not called.
int exitCode = -1;
// Returns instead of ending the program, so the view's code runs on after the call and the test
// can check the result.
void recordExit(int code)
{
    exitCode = code;
}
} // namespace

TEST_F(AircraftDialogTest, AdapterWithoutTextureCompressionEndsWithAFailure)
{
    auto dialog = page();
    dialog->scene()->grabFramebuffer(); // the real adapter's set-up first
    // A copy of the whole global record, put back at the end. Only the compression flag is
    // changed, so no other capability can cause the failure.
    GngGLCaps saved = GngGL::caps();
    GngGL::caps().textureCompression = false;
    AircraftGraphicsScene::ExitHandler previous = AircraftGraphicsScene::setExitHandler(recordExit);
    exitCode = -1;
    LogCapture log;
    {
        // The inner scope destroys the view while the recording handler is still installed.
        AircraftGraphicsScene view;
        view.resize(200, 150);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.grabFramebuffer();
    }
    // The handler and the capabilities go back before the checks, because the ASSERT below may
    // leave the test early.
    AircraftGraphicsScene::setExitHandler(previous);
    GngGL::caps() = saved;
    EXPECT_EQ(exitCode, 1);
    ASSERT_FALSE(prompts.prompts.empty());
    EXPECT_EQ(prompts.prompts[0].kind, LauncherPrompt::Critical);
    EXPECT_EQ(prompts.prompts[0].title, "error");
    EXPECT_TRUE(prompts.prompts[0].text.startsWith("Unsupported graphics hardware:\nYour graphics card is missing an "
                                                   "important feature called \"Texture Compression\"\n"));
    EXPECT_TRUE(prompts.prompts[0].text.contains(AircraftGraphicsScene::supportAddress));
    EXPECT_TRUE(log.contains("Fatal: missing Texture Compression!"));
}
