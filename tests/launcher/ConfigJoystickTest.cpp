// The joystick settings page over fake controllers: defaults, "joystick.dat" read, merge
// and write, the conflict questions, and the capture dialog's polling loops.
#include "LauncherTestSupport.h"
#include "SettingsFakes.h"

#include "devices/joystick/VntJoystick.h"
#include "launcher/settings/ConfigJoystickWidget.h"
#include "launcher/settings/JoyAxisTableItem.h"
#include "launcher/settings/JoyGrabDialog.h"
#include "navdata/VntOptions.h"
#include "support/LogCapture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The record made for flightStick() carries this id, so a device block written with it belongs to
// the connected fake.
const std::string stickId = "0000000a-0000-0000-0000-000000000001";

// What OK writes for the flight stick alone, with its defaults and pan_padlock bound to
// button 5 (which shows that it comes first among the buttons).
const char* const flightStickFile = R"(# joystick.dat: Ventora joystick definition.
# This file is auto-generated.

device {
   id = 0000000a-0000-0000-0000-000000000001
   name = Flight Stick
   axis {
       func    = ailerons
       id      = 0
       reverse = false
       exponential = false
       deadzone    = 0
   }
   axis {
       func    = elevator
       id      = 1
       reverse = false
       exponential = false
       deadzone    = 0
   }
   axis {
       func    = rudder
       id      = 5
       reverse = false
       exponential = false
       deadzone    = 0
   }
   axis {
       func    = airbrakes
       id      = 6
       reverse = false
       exponential = false
       deadzone    = 0
   }
   button {
       func   = pan_padlock
       id     = 5
       repeat = false
   }
   button {
       func   = zoom_in
       id     = 2
       repeat = true
   }
   button {
       func   = zoom_out
       id     = 3
       repeat = true
   }
   button {
       func   = reset_view
       id     = 0
       repeat = false
   }
   button {
       func   = cycle_view
       id     = 1
       repeat = false
   }
}

)";

// A controller that is not connected, with entries only the simulator reads.
const char* const oldYokeBlock = R"(device {
   id = 0000000b-0000-0000-0000-000000000002
   name = Old Yoke
   disable_hats = true
   axis {
       func    = elevator
       id      = 2
       reverse = true
       exponential = true
       deadzone    = 0.05
   }
   axis {
       func    = view_pan
       id      = 4
   }
   button {
       func   = screenshot
       id     = 7
       repeat = false
   }
}
)";

// Gives each test its own user folder, prompt recorder and options. A test puts its file and its
// FakeJoysticks in place first, then calls loadedPage(), because loading is what lists the
// controllers and reads "joystick.dat".
class JoystickPage : public testing::Test
{
protected:
    void SetUp() override
    {
        launcherApplication();
        // The note of which defaults were already handed out outlives a page. Without the reset, a
        // test that runs after another one would find functions unbound.
        ConfigJoystickWidget::resetDefaultsGiven();
    }

    std::string filePath() const { return folders.userFile("joystick.dat"); }
    bool fileExists() const { return QFileInfo::exists(QString::fromStdString(filePath())); }
    std::string fileText() const { return TempDir::read(filePath()); }

    // The caller owns the page. Nothing is written on destruction, so a test that wants the file
    // must call store() itself, as OK would.
    std::unique_ptr<ConfigJoystickWidget> loadedPage()
    {
        auto page = std::make_unique<ConfigJoystickWidget>(nullptr, nullptr);
        page->load(options);
        return page;
    }

    LauncherFolders folders;
    // Answers have to be put in before the action that asks, since the question comes up inside
    // that call; the questions asked are collected in order.
    RecordingPrompts prompts;
    VntOptions options;
};

QTableWidget* table(ConfigJoystickWidget& page, const char* name)
{
    // Looks the table up by its object name and gives null when there is none, so the names used
    // by the tests must match the form.
    return page.findChild<QTableWidget*>(name);
}

// Runs the steps one per timer tick while a capture loop polls.
class Script
{
public:
    // The timer starts here, but no step runs until an event loop turns. A Script is therefore
    // built just before the call that blocks in the capture loop, and its steps run inside that
    // call.
    explicit Script(std::vector<std::function<void()>> steps) : steps_(std::move(steps))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // next_ is raised before the step runs, so a step that turns the event loop itself
            // would go on with the following step and not repeat its own. Once the steps are used
            // up, further ticks do nothing.
            if (next_ < steps_.size())
                steps_[next_++]();
        });
        timer_.start(0);
    }

private:
    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
    // Declared last and so destroyed first: the ticks end before the steps they would call are
    // gone.
    QTimer timer_;
};

} // namespace

TEST_F(JoystickPage, FlightStickAloneGetsTheDefaultsWrittenOnOk)
{
    FakeJoysticks sticks({flightStick()});
    auto page = loadedPage();
    EXPECT_FALSE(fileExists()); // no file: nothing is written before OK
    // Fatal, because the next line takes a reference to the first record.
    ASSERT_EQ(page->records().size(), 1u);
    const JoystickDevice& record = page->records()[0];
    EXPECT_EQ(record.name, QString("Flight Stick"));
    EXPECT_EQ(record.id, QString::fromStdString(stickId));

    // The tables show the record; the cells offer "None" and the reported axes.
    QTableWidget* axes = table(*page, "joy_axis_table_");
    ASSERT_EQ(axes->rowCount(), 8);
    EXPECT_EQ(axes->item(3, 0)->text(), QString("Airbrakes"));
    EXPECT_EQ(page->axisItem(3)->currentText(), QString("Slider"));
    EXPECT_EQ(page->axisItem(2)->currentText(), QString("Z Rotation"));
    EXPECT_EQ(page->axisItem(4)->currentText(), QString("None"));
    // "None" plus the seven axes the stick reports.
    EXPECT_EQ(page->axisItem(0)->count(), 8);
    QTableWidget* buttons = table(*page, "joy_button_table_");
    ASSERT_EQ(buttons->rowCount(), 23);
    EXPECT_EQ(buttons->item(6, 0)->text(), QString("Padlock Pan Toggle"));
    // The shown number is one above the stored one: Zoom In is written with id 2 in
    // flightStickFile and reads "Button 3" here.
    EXPECT_EQ(page->buttonItem(0)->currentText(), QString("Button 3"));
    // "None" plus twelve buttons.
    EXPECT_EQ(page->buttonItem(0)->count(), 13);

    // Row 6 is pan_padlock. Its row comes after the zoom and view functions, yet the file lists it
    // before them.
    page->buttonItem(6)->setValue(5);
    page->store(options);
    EXPECT_EQ(fileText(), flightStickFile);
    // Button 5 was free, so binding it raised no question.
    EXPECT_TRUE(prompts.prompts.empty());
}

TEST_F(JoystickPage, DefaultsGoOncePerRunAndPedalsGetNoStickAxes)
{
    // These pedals have an X and a Y axis but no buttons. The axes alone would be enough for
    // ailerons on 0 and elevator on 1, and still neither is given.
    FakeStick pedals{"Saitek Pro PEDALS", "0000000c-0000-0000-0000-000000000003", {"X Axis", "Y Axis", "Z Axis"}, 0};
    {
        // Listed first, the pedals are also served first, which is what takes the rudder away from
        // the stick.
        FakeJoysticks sticks({pedals, flightStick()});
        auto page = loadedPage();
        ASSERT_EQ(page->records().size(), 2u);
        const JoystickDevice& p = page->records()[0];
        const JoystickDevice& s = page->records()[1];
        EXPECT_EQ(p.axes[2].axis, 5); // rudder: the first controller seen
        EXPECT_EQ(p.axes[0].axis, -1);
        EXPECT_EQ(p.axes[1].axis, -1);
        EXPECT_EQ(p.axes[3].axis, -1);
        EXPECT_EQ(p.buttons[2].button, -1); // fewer than 4 buttons
        // The same stick alone gets axis 5 for the rudder; here that default has already gone to
        // the pedals.
        EXPECT_EQ(s.axes[2].axis, -1);
        EXPECT_EQ(s.axes[0].axis, 0);
        EXPECT_EQ(s.axes[1].axis, 1);
        EXPECT_EQ(s.axes[3].axis, 6);
        EXPECT_EQ(s.buttons[2].button, 0);
        // Repeat on zoom in, zoom out, wheel brakes and speak for every record.
        for (const JoystickDevice* record : {&p, &s})
            for (int i = 0; i < JoystickDevice::buttonFunctions; ++i)
                EXPECT_EQ(record->buttons[i].repeat, i == 0 || i == 1 || i == 14 || i == 20) << i;
    }
    // A second dialog in the same run: a new stick gets nothing already given.
    FakeJoysticks sticks({flightStick("Second Stick", "0000000d-0000-0000-0000-000000000004")});
    // There is no call to resetDefaultsGiven() before this load, so the defaults handed out in the
    // block above still count as given. The new stick's id and name make no difference to that.
    auto page = loadedPage();
    ASSERT_EQ(page->records().size(), 1u);
    for (const JoystickDevice::Axis& axis : page->records()[0].axes)
        EXPECT_EQ(axis.axis, -1);
    for (const JoystickDevice::Button& button : page->records()[0].buttons)
        EXPECT_EQ(button.button, -1);
}

TEST_F(JoystickPage, DisconnectedBlockAndUnknownEntriesSurviveLoadAndOk)
{
    // The connected stick's own block comes after the disconnected one in the file.
    const std::string stickBlock = "device {\n   id = " + stickId +
                                   "\n   name = Flight Stick\n   disable_hats = true\n"
                                   "   button {\n       func   = gear\n       id     = 9\n       repeat = false\n"
                                   "   }\n}\n";
    // The comment at the top and the place of disable_hats ahead of the bindings are there to show
    // what a later write keeps and what it reorders.
    folders.root.write("user/joystick.dat", std::string("# by hand\n") + oldYokeBlock + stickBlock);
    FakeJoysticks sticks({flightStick()});
    LogCapture log;
    auto page = loadedPage();
    ASSERT_EQ(page->records().size(), 2u);
    // Connected controllers come first in the records, whatever their order in the file.
    EXPECT_EQ(page->records()[0].name, QString("Flight Stick"));
    // Row 13 is gear, the one button the stick's block binds.
    EXPECT_EQ(page->records()[0].buttons[13].button, 9);
    EXPECT_EQ(page->records()[0].axes[0].axis, -1); // the file replaces the defaults
    EXPECT_EQ(page->records()[1].name, QString("Old Yoke"));
    // This message goes with the write that a new controller causes during load. Here both blocks
    // found their place, so neither the message nor the write may happen.
    EXPECT_FALSE(log.contains("New joystick connected"));
    EXPECT_EQ(fileText(), std::string("# by hand\n") + oldYokeBlock + stickBlock); // all matched: not rewritten

    page->store(options);
    // The bindings the page knows are written first and the entries it only carries along follow,
    // so disable_hats moves from before the button to the end. Functions without a binding get no
    // block at all, which is why no axis appears.
    const std::string expectedStick = "device {\n   id = " + stickId +
                                      "\n   name = Flight Stick\n"
                                      "   button {\n       func   = gear\n       id     = 9\n       repeat = false\n"
                                      "   }\n   disable_hats = true\n}\n\n";
    // The same order for the yoke: the elevator is known and goes first, then disable_hats,
    // view_pan and screenshot in the order they were read. The kept view_pan block still has only
    // its two fields; no defaults are filled in.
    const std::string expectedYoke = R"(device {
   id = 0000000b-0000-0000-0000-000000000002
   name = Old Yoke
   axis {
       func    = elevator
       id      = 2
       reverse = true
       exponential = true
       deadzone    = 0.05
   }
   disable_hats = true
   axis {
       func    = view_pan
       id      = 4
   }
   button {
       func   = screenshot
       id     = 7
       repeat = false
   }
}

)";
    // The hand-written comment is gone: the standard header replaces whatever stood before the
    // first block. The stick leads because the blocks follow the order of the records, not that of
    // the file read.
    EXPECT_EQ(fileText(), "# joystick.dat: Ventora joystick definition.\n# This file is auto-generated.\n\n" +
                              expectedStick + expectedYoke);
}

TEST_F(JoystickPage, NewConnectedControllerIsWrittenAtOnce)
{
    // Only the yoke has a block, so the connected stick counts as new although a file exists. With
    // no file at all, nothing would be written before OK.
    folders.root.write("user/joystick.dat", oldYokeBlock);
    FakeJoysticks sticks({flightStick()});
    LogCapture log;
    auto page = loadedPage();
    EXPECT_TRUE(log.contains("[info]: New joystick connected, saving default config"));
    const std::string written = fileText();
    // Found at position 0, the header shows that the file was written anew and not merely
    // extended.
    EXPECT_EQ(written.find("# joystick.dat: Ventora joystick definition."), 0u);
    EXPECT_LT(written.find("name = Flight Stick"), written.find("name = Old Yoke"));
    // The new stick's block already holds the defaults, here airbrakes on axis 6.
    EXPECT_NE(written.find("func    = airbrakes\n       id      = 6"), std::string::npos);
    // Only the file itself is left in the folder: the temporary name was renamed.
    EXPECT_EQ(QDir(QString::fromStdString(folders.user)).entryList({"joystick*"}, QDir::Files | QDir::Hidden),
              QStringList({"joystick.dat"}));
}

TEST_F(JoystickPage, MissingFileIsLoggedAndNoControllerLocksThePage)
{
    {
        // The block ends this stick's life before the runs without a controller begin.
        FakeJoysticks sticks({flightStick()});
        LogCapture log;
        auto page = loadedPage();
        const std::string path = filePath();
        EXPECT_TRUE(log.contains("[error]: Couldn't load joystick file \"" + path + "\"!"));
        EXPECT_TRUE(log.contains("[error]: Warning: couldn't load config file " + path));
        // A missing file is logged as an error but does not stop the load: the stick still gets
        // its defaults.
        EXPECT_EQ(page->records()[0].axes[0].axis, 0);
    }
    folders.root.write("user/joystick.dat", oldYokeBlock);
    // There are two ways to have no controller: the listing works and finds none, or the listing
    // itself fails. Only the second is logged.
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail);
        FakeJoysticks none;
        // Must be set before loadedPage(), as the devices are started during load.
        none.fail = fail;
        LogCapture log;
        auto page = loadedPage();
        EXPECT_EQ(log.contains("Init joystick devices failed!"), fail);
        if (!fail) {
            EXPECT_FALSE(page->findChild<QComboBox*>("curr_device_")->isEnabled());
            EXPECT_FALSE(table(*page, "joy_axis_table_")->isEnabled());
            EXPECT_FALSE(table(*page, "joy_button_table_")->isEnabled());
        }
        ASSERT_EQ(page->records().size(), 1u); // the file is still read
        page->store(options);
        // In oldYokeBlock, disable_hats stands between the name and the elevator. This text can
        // therefore match only after the page has written the file, and it shows that the yoke's
        // bindings were kept with no controller present. The second round reads what the first one
        // wrote.
        EXPECT_NE(fileText().find("name = Old Yoke\n   axis {\n       func    = elevator"), std::string::npos);
    }
}

TEST_F(JoystickPage, UnwritableFileIsReported)
{
    // Writing a file below "joystick.dat" turns that name into a folder, so the page can neither
    // read nor replace it. Unlike a read-only file, this also holds for a user whom permissions do
    // not stop.
    folders.root.write("user/joystick.dat/blocker", "a folder where the file should be");
    FakeJoysticks sticks({flightStick()});
    LogCapture log;
    auto page = loadedPage();
    page->store(options);
    EXPECT_TRUE(log.contains("[error]: Error: couldn't write joystick config file " + filePath()));
    // One prompt for load and store together.
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].kind, LauncherPrompt::Warning);
    EXPECT_EQ(prompts.prompts[0].title, QString("error"));
    EXPECT_EQ(prompts.prompts[0].text, QString("Couldn't write joystick file!\n.Please ensure that you have write "
                                               "access to\nthe installation directory"));
    // The failed write leaves the bindings in memory as they were, so the user's choices are not
    // lost with it.
    EXPECT_EQ(page->records()[0].axes[0].axis, 0);
}

TEST_F(JoystickPage, NamesAreUtf8BothWays)
{
    // The bytes spell a u with umlaut and an en dash. A hex escape swallows every hex digit that
    // follows it, so it matters that a "p" and a space come next; a letter from a to f there would
    // change the byte.
    const std::string name = "Kn\xc3\xbcppel \xe2\x80\x93 Pro";
    // The two trailing spaces must be trimmed, both in the combo box and in the file, where the
    // name is followed directly by the line end.
    FakeJoysticks sticks({flightStick(name + "  ")});
    auto page = loadedPage();
    EXPECT_EQ(page->findChild<QComboBox*>("curr_device_")->itemText(0), QString::fromUtf8(name.c_str()));
    page->store(options);
    EXPECT_NE(fileText().find("   name = " + name + "\n"), std::string::npos);
    // Puts the second load in the position of a new program run, with only the file to go by.
    ConfigJoystickWidget::resetDefaultsGiven();
    auto again = loadedPage();
    // A single record means that the block read back was matched to the connected stick. Had the
    // match failed, there would be one record for the stick and another for the block.
    ASSERT_EQ(again->records().size(), 1u);
    EXPECT_EQ(again->records()[0].name, QString::fromUtf8(name.c_str()));
}

TEST_F(JoystickPage, DeadZoneIsRoundedAndKeptThroughRowSelections)
{
    // 0.29 is chosen for its rounding: in doubles, 0.29 * 100 is slightly less than 29, and
    // cutting off the fraction would show 28. Fields left out of the blocks, such as exponential,
    // take their defaults.
    folders.root.write("user/joystick.dat",
                       "device {\n id = " + stickId +
                           "\n name = Flight Stick\n"
                           " axis {\n  func = ailerons\n  id = 0\n  deadzone = 0.29\n  reverse = true\n }\n"
                           " axis {\n  func = elevator\n  id = 1\n  deadzone = 0.05\n }\n}\n");
    FakeJoysticks sticks({flightStick()});
    auto page = loadedPage();
    QTableWidget* axes = table(*page, "joy_axis_table_");
    // This local hides the fixture's options, which is why the store below says this->options.
    auto* options = page->findChild<QGroupBox*>("axis_opt_");
    auto* slider = page->findChild<QSlider*>("axis_dz_value_");
    auto* spin = page->findChild<QSpinBox*>("spinBox");
    // With no row selected there is no axis for the options to apply to.
    EXPECT_FALSE(options->isEnabled());
    axes->selectRow(1);
    EXPECT_TRUE(options->isEnabled());
    EXPECT_EQ(slider->value(), 5);
    axes->selectRow(0);
    EXPECT_EQ(slider->value(), 29);
    EXPECT_EQ(spin->value(), 29);
    EXPECT_TRUE(page->findChild<QCheckBox*>("axis_reverse_")->isChecked());
    // Selecting a row moves the slider from 5 to 29, and that change must not be taken for an
    // edit. Neither row may pick up the other's value, so both are compared after a switch.
    EXPECT_EQ(page->records()[0].axes[0].deadZone, 0.29);
    axes->selectRow(1);
    EXPECT_EQ(page->records()[0].axes[1].deadZone, 0.05);

    // Editing the options of the selected row.
    spin->setValue(12);
    QTest::mouseClick(page->findChild<QCheckBox*>("axis_exp_"), Qt::LeftButton);
    // The spin box counts hundredths: 12 becomes 0.12. The edit goes into the record at once,
    // without waiting for OK.
    EXPECT_EQ(page->records()[0].axes[1].deadZone, 0.12);
    EXPECT_TRUE(page->records()[0].axes[1].exponential);
    page->store(this->options);
    // The ailerons keep their reverse flag and dead zone although the elevator was the row edited
    // last.
    EXPECT_NE(fileText().find("func    = ailerons\n       id      = 0\n       reverse = true\n       exponential = "
                              "false\n       deadzone    = 0.29\n"),
              std::string::npos);

    // The button options follow their row the same way.
    QTableWidget* buttons = table(*page, "joy_button_table_");
    auto* repeat = page->findChild<QCheckBox*>("auto_repeat_");
    buttons->selectRow(0);
    EXPECT_FALSE(repeat->isChecked()); // the file's block has no buttons
    QTest::mouseClick(repeat, Qt::LeftButton);
    EXPECT_TRUE(page->records()[0].buttons[0].repeat);
    // Row 2 has no repeat of its own, so the box must clear here and be set again on the way back
    // to row 0.
    buttons->selectRow(2);
    EXPECT_FALSE(repeat->isChecked());
    buttons->selectRow(0);
    EXPECT_TRUE(repeat->isChecked());
}

TEST_F(JoystickPage, AxisConflictAsksAndNoKeepsBoth)
{
    FakeJoysticks sticks({flightStick()});
    auto page = loadedPage();
    JoyAxisTableItem* elevator = page->axisItem(1);
    // Queued ahead of setValue(), which asks before it returns.
    prompts.answers = {QMessageBox::No};
    elevator->setValue(0); // the ailerons' axis
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].kind, LauncherPrompt::Warning);
    EXPECT_EQ(prompts.prompts[0].title, QString("Joystick"));
    EXPECT_EQ(prompts.prompts[0].text, QString("This axis is already assigned to \"Ailerons\".\nIf you continue, "
                                               "that assignment will be lost.\nAre you sure?"));
    // After No, the record and the cell must agree again. The cell had already moved to axis 0
    // when the question came up, so it has to be put back to 1; otherwise it would show a binding
    // that the record does not have.
    EXPECT_EQ(page->records()[0].axes[0].axis, 0);
    EXPECT_EQ(page->records()[0].axes[1].axis, 1);
    EXPECT_EQ(elevator->value(), 1);
    EXPECT_EQ(page->axisItem(0)->value(), 0);

    prompts.answers = {QMessageBox::Yes};
    elevator->setValue(0);
    // Yes moves the axis: the ailerons lose it in the record and in their cell, so one axis never
    // serves two functions of the same stick here.
    EXPECT_EQ(page->records()[0].axes[0].axis, -1);
    EXPECT_EQ(page->records()[0].axes[1].axis, 0);
    EXPECT_EQ(page->axisItem(0)->currentText(), QString("None"));

    // "None" unbinds without a question.
    prompts.prompts.clear();
    // Index 0 is the "None" entry, whose value is -1; it is not axis 0. setValue() takes an axis
    // number, setCurrentIndex() a position in the list.
    page->axisItem(1)->setCurrentIndex(0);
    EXPECT_EQ(page->records()[0].axes[1].axis, -1);
    EXPECT_TRUE(prompts.prompts.empty());
}

TEST_F(JoystickPage, ButtonAndFunctionConflictsAcrossControllers)
{
    // The quadrant is listed second and finds the defaults already given, so it starts with
    // nothing bound.
    FakeJoysticks sticks({flightStick(), flightStick("Throttle Quadrant", "0000000e-0000-0000-0000-000000000005")});
    auto page = loadedPage();
    // Button 1 on the stick cycles the view; binding it to Zoom In too asks first.
    prompts.answers = {QMessageBox::No};
    page->buttonItem(0)->setValue(1);
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].text, QString("This button is already assigned to \"Cycle Camera View\".\nIf you "
                                               "continue, that assignment will be lost.\nAre you sure?"));
    // Zoom In keeps its default button 2, and Cycle Camera View keeps button 1.
    EXPECT_EQ(page->records()[0].buttons[0].button, 2);
    EXPECT_EQ(page->records()[0].buttons[3].button, 1);

    // Ailerons on the quadrant: the stick already has them.
    page->findChild<QComboBox*>("curr_device_")->setCurrentIndex(1);
    EXPECT_EQ(page->currentRecord(), 1);
    prompts.prompts.clear();
    prompts.answers = {QMessageBox::No};
    // Axis 3 is free on the quadrant, so the only conflict is over the function. The question then
    // names the controller that holds the function, where a conflict within one controller names
    // the function.
    page->axisItem(0)->setValue(3);
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].text, QString("This function is already assigned to \"Flight Stick\".\nIf you "
                                               "continue, that assignment will be lost.\nAre you sure?"));
    EXPECT_EQ(page->records()[1].axes[0].axis, -1);
    EXPECT_EQ(page->axisItem(0)->currentText(), QString("None"));
    prompts.answers = {QMessageBox::Yes};
    page->axisItem(0)->setValue(3);
    EXPECT_EQ(page->records()[1].axes[0].axis, 3);
    // The binding is removed from a record that is not on display.
    EXPECT_EQ(page->records()[0].axes[0].axis, -1);
}

TEST_F(JoystickPage, GrabBindsTheMovedAxisAndCancelBindsNothing)
{
    FakeJoysticks sticks({flightStick()});
    auto page = loadedPage();
    // This is the live device that the capture loop polls; writing to its axes stands for moving
    // the stick.
    GngJoystick& stick = page->devices().at(0);
    // The grab button works on the selected row, so the selection has to come first.
    table(*page, "joy_axis_table_")->selectRow(4); // throttle
    JoyGrabDialog* seen = nullptr;
    // Copied while the dialog is open. After the click returns, nothing reads through the pointer
    // to the dialog, which is only compared with null.
    QString message;
    {
        // The first step only looks at the open dialog; the second moves axis 4 and thereby ends
        // the capture. A value of -0.8 shows that movement in the negative direction counts too.
        Script script({[&] {
                           seen = page->findChild<JoyGrabDialog*>();
                           if (seen)
                               message = seen->findChild<QLabel*>("messageLabel")->text();
                       },
                       [&] { stick.axes[4].value = -0.8; }});
        // Does not return until the capture has ended, so the script has to be running already.
        QTest::mouseClick(page->findChild<QPushButton*>("grab_axis_button_"), Qt::LeftButton);
    }
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(message, QString("Move the Joystick axis you want as \"Throttle\" axis."));
    EXPECT_EQ(page->records()[0].axes[4].axis, 4);
    EXPECT_EQ(page->axisItem(4)->currentText(), QString("Y Rotation"));

    table(*page, "joy_button_table_")->selectRow(13); // gear
    {
        // The search is repeated on the tick itself because the dialog exists only while the click
        // below is being handled.
        Script script({[&] {
            if (auto* dialog = page->findChild<JoyGrabDialog*>())
                QTest::mouseClick(dialog->findChild<QPushButton*>("cancel_button_"), Qt::LeftButton);
        }});
        QTest::mouseClick(page->findChild<QPushButton*>("grab_button_"), Qt::LeftButton);
    }
    // Gear has no default button, so -1 means that cancelling left the row as it was.
    EXPECT_EQ(page->records()[0].buttons[13].button, -1);
}

// ---------------------------------------------------------------- capture

TEST(JoyGrab, AxisMustMoveMoreThanHalfAndTheLowerIndexWins)
{
    // These tests have no fixture, so each makes this call itself before its first widget.
    launcherApplication();
    struct Case
    {
        const char* name;
        // Pairs of axis index and new value, applied together in one step. In the "lower index"
        // case axis 6 is set before axis 2, so the result cannot come from the order of the
        // changes.
        std::vector<std::pair<int, double>> firstMove, secondMove;
        int expected;
    };
    const Case cases[] = {
        // Axis 1 at exactly 0.5 is not taken; axis 3 at 0.51 is, although 1 is lower.
        {"threshold", {{1, 0.5}}, {{3, -0.51}}, 3},
        {"lower index", {{6, 0.9}, {2, 0.9}}, {}, 2},
        // From a resting value of 0.3, only the distance counts.
        {"distance", {{0, 0.79}}, {{0, 0.81}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GngJoystick stick;
        stick.axes.assign(GngJoystick::axisRecords, GngJoystickAxis());
        // Set before the capture starts, so it becomes the resting value. In the "distance" case
        // 0.79 is only 0.49 away and is ignored, while 0.81 is 0.51 away and is taken. Measured
        // from zero, 0.79 would already have passed.
        stick.axes[0].value = 0.3;
        JoyGrabDialog dialog;
        // Several steps may run within one pass of the loop; the cases hold either way.
        Script script({[&] {
                           for (auto [axis, value] : c.firstMove)
                               stick.axes[axis].value = value;
                       },
                       [&] {
                           for (auto [axis, value] : c.secondMove)
                               stick.axes[axis].value = value;
                       }});
        EXPECT_EQ(dialog.grabAxis(stick), c.expected);
        // The capture accepts the dialog by itself; no button is clicked.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

TEST(JoyGrab, ButtonHeldAtOpenIsNeverTakenAndCancelReturnsMinusOne)
{
    launcherApplication();
    GngJoystick stick;
    stick.buttons.assign(12, GngJoystickButton());
    // Pressed before the dialog starts polling, as with a switch that rests in its "on" position.
    stick.buttons[2].pressed = true;
    JoyGrabDialog dialog;
    dialog.setTitle("Grab Joystick Button");
    EXPECT_EQ(dialog.findChild<QLabel*>("mainTitleLabel")->text(), QString("Grab Joystick Button"));
    // Button 2 is released and pressed again, which must not make it eligible. The empty step
    // leaves a tick in which it could wrongly be taken, and only then do 9 and 7 go down together.
    Script script({[&] { stick.buttons[2].pressed = false; }, [&] { stick.buttons[2].pressed = true; }, [] {},
                   [&] { stick.buttons[9].pressed = stick.buttons[7].pressed = true; }});
    // Of two buttons pressed in the same step, the lower index wins, as with axes.
    EXPECT_EQ(dialog.grabButton(stick), 7);

    // The stick is reused with buttons 2, 7 and 9 still down. They are held when the next dialog
    // opens, so they do not end the capture before the click on Cancel.
    for (bool axis : {true, false}) {
        SCOPED_TRACE(axis);
        JoyGrabDialog cancelled;
        EXPECT_EQ(cancelled.windowTitle(), QString("Joystick Assignment"));
        // The empty first step lets the loop poll once before it is cancelled.
        Script cancel({[] {}, [&] {
                           QTest::mouseClick(cancelled.findChild<QPushButton*>("cancel_button_"), Qt::LeftButton);
                       }});
        EXPECT_EQ(axis ? cancelled.grabAxis(stick) : cancelled.grabButton(stick), -1);
        EXPECT_EQ(cancelled.result(), QDialog::Rejected);
        EXPECT_FALSE(cancelled.isVisible());
    }
}

TEST(JoyAxisTableItem, ReportsTheEntryValueWithItsFunction)
{
    launcherApplication();
    // The 6 is the function the cell stands for. Texts and values run in parallel: entry 0 is
    // "None" with -1, entry 1 is axis 0, entry 2 is axis 6.
    JoyAxisTableItem item(nullptr, 6, {"None", "X Axis", "Slider"}, {-1, 0, 6});
    EXPECT_EQ(item.currentIndex(), 0);
    // The signal's overload has to be picked by its two int arguments.
    QSignalSpy spy(&item, QOverload<int, int>::of(&JoyAxisTableItem::joyAxisChanged));
    item.setValue(6);
    EXPECT_EQ(item.currentText(), QString("Slider"));
    item.setValue(3); // carried by no entry: unchanged
    EXPECT_EQ(item.currentText(), QString("Slider"));
    item.setCurrentIndex(1);
    // Two changes, two signals: one from setValue(6) and one from setCurrentIndex(1). The
    // setValue(3) in between matched no entry and stayed silent.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0], (QList<QVariant>{6, 6}));
    // The first argument is the function and the second the value of the entry, not its position:
    // entry 1 reports 0. The signal before it cannot tell these apart, as both of its numbers are
    // 6.
    EXPECT_EQ(spy[1], (QList<QVariant>{6, 0}));
    EXPECT_EQ(item.styleSheet(), QString("margin: 3px;"));
}

// What the page writes, the simulator's reader binds: the page's functions and the entries
// only the simulator knows, kept from the file the page read.
TEST_F(JoystickPage, SimulatorReadsTheWrittenFileWithTheKeptEntries)
{
    const std::string stickBlock = "device {\n   id = " + stickId +
                                   "\n   name = Flight Stick\n   disable_hats = true\n"
                                   "   axis {\n       func    = pan_horiz\n       id      = 3\n   }\n"
                                   "   axis {\n       func    = ailerons\n       id      = 0\n       reverse = true\n"
                                   "       deadzone    = 0.29\n   }\n}\n";
    // The block mixes what the page edits (ailerons) with what it only carries along (pan_horiz
    // and disable_hats). As the file replaces the defaults, airbrakes and tow release start
    // unbound and are set by hand below.
    folders.root.write("user/joystick.dat", stickBlock);
    FakeJoysticks sticks({flightStick()});
    auto page = loadedPage();
    page->axisItem(3)->setValue(6); // airbrakes on the slider
    page->buttonItem(15)->setValue(7); // tow release
    page->store(options);

    VntJoystick simulator;
    auto device = std::make_unique<GngJoystick>();
    // The device is given a product name but no id here, and the block is still bound to it.
    device->productName = "Flight Stick";
    device->axes.resize(GngJoystick::axisRecords);
    device->buttons.resize(12);
    device->hats.resize(1);
    // Ownership passes to the simulator's list, so the device is reached through devices.at(0)
    // afterwards.
    simulator.devices.devices.push_back(std::move(device));
    // Takes the folder, not the path of the file.
    ASSERT_TRUE(simulator.readConfig(folders.user));
    EXPECT_TRUE(simulator.enabled);
    const int ailerons = VntJoystick::axisIndex("ailerons");
    EXPECT_EQ(simulator.axisSlot[ailerons].device, 0);
    EXPECT_EQ(simulator.axisSlot[ailerons].id, 0);
    // The page's reverse = true arrives as a negative scale.
    EXPECT_EQ(simulator.axisSlot[ailerons].scale, -1);
    // Compared as a float, since 0.29 has no exact form and its double and float values differ.
    EXPECT_FLOAT_EQ(simulator.axisSlot[ailerons].deadzone, 0.29f);
    EXPECT_EQ(simulator.axisSlot[VntJoystick::axisIndex("airbrakes")].id, 6);
    // Binding from the kept block: the page has no row for it, so it reaches the simulator only if
    // the page wrote it back.
    EXPECT_EQ(simulator.axisSlot[VntJoystick::panHorizSlot].id, 3);
    EXPECT_EQ(simulator.buttonSlot[VntJoystick::buttonIndex("tow_release")].id, 7);
    EXPECT_TRUE(simulator.devices.at(0).disableHats());
}

TEST_F(JoystickPage, OutOfRangeDeadZonesShowWithinTheSlider)
{
    struct Case
    {
        const char* text;
        int shown;
    };
    // NaN and -3 end at the lower limit. 7 would be 700 and is held at 100. 0.995 is within range
    // and gives 99.5, which rounds up to 100.
    for (const Case& c : {Case{"nan", 0}, {"-3", 0}, {"7", 100}, {"0.995", 100}}) {
        SCOPED_TRACE(c.text);
        // Replaces the file of the round before, so each page loads just one of the texts.
        folders.root.write("user/joystick.dat", "device {\n id = " + stickId + "\n name = Flight Stick\n axis {\n"
                                                "  func = ailerons\n  id = 0\n  deadzone = " + c.text + "\n }\n}\n");
        FakeJoysticks sticks({flightStick()});
        auto page = loadedPage();
        // The slider shows the dead zone of the selected row only, so the value appears with this
        // call.
        table(*page, "joy_axis_table_")->selectRow(0);
        EXPECT_EQ(page->findChild<QSlider*>("axis_dz_value_")->value(), c.shown);
    }
}
