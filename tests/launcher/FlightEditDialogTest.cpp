// The flight editor over a temporary data folder: what it shows for AI and IGC flights,
// what OK copies back, the start time's bounds and the tasks chosen or imported.
#include "IgcFileFixture.h"
#include "LauncherTestSupport.h"

#include "launcher/setup/Flight.h"
#include "launcher/setup/FlightEditDialog.h"
#include "launcher/setup/Task.h"
#include "launcher/setup/TaskListDialog.h"
#include "launcher/setup/TaskListItem.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using igcfile::Fix;

// Each test puts a Flight into `list`, builds the dialog on it without showing it, drives the
// controls by object name and reads the result back from the flight. `prompts` stands in for the
// user: it supplies the chosen colour, answers the task dialog and records the messages.
// googletest makes a new fixture for each test, so folders, lists and prompts do not carry over.
class Editor : public testing::Test
{
protected:
    void SetUp() override
    {
        // The counter behind the AI defaults outlives a fixture. Without the reset, "AI Pilot 1"
        // and "LN-GAA" would depend on how many AI flights earlier tests had made.
        Flight::resetAICounter();
        // The mixed case matters: by character code "Duo" would come before "astir". "plain" has
        // no AI_aircraft.cfg and must stay out of the model list.
        folders.root.write("data/aircraft/vt-trainer/AI_aircraft.cfg", "aircraft_type = VT Trainer\n");
        folders.root.write("data/aircraft/Duo/AI_aircraft.cfg", "aircraft_type = Duo AI\n");
        folders.root.write("data/aircraft/astir/AI_aircraft.cfg", "aircraft_type = Astir AI\n");
        folders.root.write("data/aircraft/plain/aircraft.cfg", "aircraft_type = Not for AI\n");
    }
    // A replay from 10:00:00 to 10:05:00 with the given declaration.
    Flight* igcFlight(const std::string& task = std::string())
    {
        std::vector<Fix> fixes;
        for (int i = 0; i < 6; ++i)
            fixes.push_back({36000 + 60 * i, 47.0, 10.0, 500});
        // The path stays in the fixture because the import failure test deletes this file and
        // expects its path in the messages.
        igcPath = QString::fromStdString(folders.root.write("igc/flight.igc", igcfile::file(fixes, task)));
        auto* row = new Flight(&list);
        // ASSERT_TRUE returns without a value and so cannot be used in a function that returns a
        // pointer.
        EXPECT_TRUE(row->setupIGCFlight(igcPath));
        return row;
    }
    Flight* aiFlight()
    {
        auto* row = new Flight(&list);
        row->setupAIFlight();
        return row;
    }
    // findChild gives null when no child has both this type and this object name, and the tests
    // use the result directly, so the names here must match those set in the dialog.
    template <typename T> T* child(FlightEditDialog& d, const char* name) { return d.findChild<T*>(name); }

    // Must stay the first member. Members are built in the order of declaration, and the comma
    // expression creates the application before `tasks` and `list`, which are widgets and need
    // one.
    bool app_ = (launcherApplication(), true);
    LauncherFolders folders;
    RecordingPrompts prompts;
    TaskListDialog tasks;
    QTreeWidget list;
    QString igcPath;
};

TEST_F(Editor, AiFlightHidesStartTimeAndImport)
{
    Flight* row = aiFlight();
    FlightEditDialog editor(nullptr, row, &tasks);
    EXPECT_EQ(editor.windowTitle(), QString("Dialog"));
    // isHidden, not isVisible: the editor is never shown, so isVisible would be false for every
    // control, while isHidden is true just for those hidden explicitly.
    EXPECT_TRUE(child<QTimeEdit>(editor, "time_edit_")->isHidden());
    EXPECT_TRUE(child<QLabel>(editor, "time_label_")->isHidden());
    EXPECT_TRUE(child<QPushButton>(editor, "import_task_")->isHidden());
    EXPECT_EQ(child<QLineEdit>(editor, "reg_edit_")->text(), QString("LN-GAA"));
    EXPECT_EQ(child<QLineEdit>(editor, "cid_edit_")->text(), QString("AA"));
    EXPECT_EQ(child<QLineEdit>(editor, "pilot_name_edit_")->text(), QString("AI Pilot 1"));
    // Only folders with an AI aircraft file, sorted ignoring case; the flight's selected.
    QComboBox* models = child<QComboBox>(editor, "ac_model_");
    ASSERT_EQ(models->count(), 3);
    EXPECT_EQ(models->itemText(0), QString("astir"));
    EXPECT_EQ(models->itemText(1), QString("Duo"));
    EXPECT_EQ(models->currentText(), QString("vt-trainer"));
}

// Both cases type the same values and pick the same model. Only the type differs: the AI flight
// takes "Duo AI" from the chosen model's AI_aircraft.cfg, the replay keeps the typed text.
TEST_F(Editor, OkCopiesTheControlsAndTheModelDecidesAnAiType)
{
    struct Case
    {
        const char* name;
        bool ai;
        const char* type; // after OK
    };
    for (const Case& c : {Case{"AI", true, "Duo AI"}, Case{"IGC", false, "Typed type"}}) {
        SCOPED_TRACE(c.name);
        Flight* row = c.ai ? aiFlight() : igcFlight();
        FlightEditDialog editor(nullptr, row, &tasks);
        child<QLineEdit>(editor, "pilot_name_edit_")->setText("Zoë Ødegård");
        child<QLineEdit>(editor, "aircraft_name_edit_")->setText("Typed type");
        child<QLineEdit>(editor, "reg_edit_")->setText("D-KXYZ");
        child<QLineEdit>(editor, "cid_edit_")->setText("XY");
        child<QComboBox>(editor, "ac_model_")->setCurrentText("Duo");
        // Set before the click, because click() runs the button's handler before it returns.
        prompts.chosenColor = QColor(10, 20, 30);
        child<QToolButton>(editor, "color_button_")->click();
        EXPECT_FALSE(row->regColor().isValid()); // only on OK
        child<QPushButton>(editor, "ok_button_")->click();
        EXPECT_EQ(editor.result(), QDialog::Accepted);
        EXPECT_EQ(row->pilotName(), QString("Zoë Ødegård"));
        // The flight is also a row of the list, so OK has to renew the text shown in column 1 as
        // well as the stored name.
        EXPECT_EQ(row->text(1), QString("Zoë Ødegård"));
        EXPECT_EQ(row->aircraftType(), QString(c.type));
        EXPECT_EQ(row->registration(), QString("D-KXYZ"));
        EXPECT_EQ(row->compId(), QString("XY"));
        EXPECT_EQ(row->model(), QString("Duo"));
        EXPECT_EQ(row->regColor(), QColor(10, 20, 30));
    }
}

TEST_F(Editor, CancelCopiesNothing)
{
    Flight* row = aiFlight();
    FlightEditDialog editor(nullptr, row, &tasks);
    child<QLineEdit>(editor, "pilot_name_edit_")->setText("Other");
    child<QPushButton>(editor, "cancel_button_")->click();
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    EXPECT_EQ(row->pilotName(), QString("AI Pilot 1"));
}

TEST_F(Editor, StartTimeIsBoundedByTheFirstAndLastFix)
{
    Flight* row = igcFlight();
    row->setStartOffset(90);
    FlightEditDialog editor(nullptr, row, &tasks);
    EXPECT_EQ(editor.windowTitle(), QString("Setup IGC Flight"));
    EXPECT_EQ(child<QLabel>(editor, "time_label_")->text(), QString("Start Time"));
    EXPECT_FALSE(child<QPushButton>(editor, "import_task_")->isHidden());
    QTimeEdit* time = child<QTimeEdit>(editor, "time_edit_");
    // 90 s after the first fix at 10:00:00.
    EXPECT_EQ(time->time(), QTime(10, 1, 30));
    // Times outside the flight are moved to the nearer bound: 09:00 to the first fix, 11:00 to the
    // last one at 36000 + 5 * 60 s, which is 10:05:00.
    time->setTime(QTime(9, 0, 0));
    EXPECT_EQ(time->time(), QTime(10, 0, 0));
    time->setTime(QTime(11, 0, 0));
    EXPECT_EQ(time->time(), QTime(10, 5, 0));
    time->setTime(QTime(10, 0, 0));
    editor.accept();
    EXPECT_EQ(row->startOffset(), 0);
}

// A replay from 23:50:00 to 00:20:00: the start time is kept, OK without a change keeps the
// offset, and times on either side of midnight give their seconds since the first fix.
TEST_F(Editor, StartTimeOfAFlightAcrossMidnight)
{
    std::vector<Fix> fixes;
    // 85800 s is 23:50:00. The last fix is at 85800 + 1800 = 87600 s, which the fixture writes
    // modulo 86400 as 1200 s, 00:20:00.
    for (int i = 0; i <= 6; ++i)
        fixes.push_back({85800 + 300 * i, 47.0, 10.0, 500});
    igcPath = QString::fromStdString(folders.root.write("igc/night.igc", igcfile::file(fixes, std::string())));
    auto* row = new Flight(&list);
    ASSERT_TRUE(row->setupIGCFlight(igcPath));
    // As clock times the last fix comes before the first, so a plain minimum and maximum could not
    // bound the control here.
    ASSERT_EQ(row->firstFixTime(), QTime(23, 50, 0));
    ASSERT_EQ(row->lastFixTime(), QTime(0, 20, 0));
    row->setStartOffset(900);
    // The cases share one flight, and each starts from the offset the one before it left, so the
    // unchanged case has to come first to find the 900 set above. The last two lie outside the
    // flight: 01:00 is 40 min after the last fix and gives 1800, 23:00 is 50 min before the first
    // and gives 0.
    struct Case
    {
        QTime typed; // an invalid time: OK without a change
        int offset;  // s since the first fix
    } cases[] = {{QTime(), 900},           {QTime(23, 55, 0), 300}, {QTime(0, 10, 0), 1200},
                 {QTime(0, 20, 0), 1800},  {QTime(1, 0, 0), 1800},  {QTime(23, 0, 0), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toString().toStdString());
        FlightEditDialog editor(nullptr, row, &tasks);
        QTimeEdit* time = child<QTimeEdit>(editor, "time_edit_");
        // addSecs wraps at midnight as the control must: an offset of 1800 opens at 00:20:00.
        EXPECT_EQ(time->time(), QTime(23, 50, 0).addSecs(row->startOffset()));
        if (c.typed.isValid())
            time->setTime(c.typed);
        editor.accept();
        EXPECT_EQ(row->startOffset(), c.offset);
    }
}

// Unlike the text fields, a task chosen through the task button goes into the flight at once, so
// Cancel does not take it back.
TEST_F(Editor, SelectedTaskStaysAfterCancel)
{
    Flight* row = aiFlight();
    auto* first = new TaskListItem(tasks.tasksList(), {}, 1);
    auto* second = new TaskListItem(tasks.tasksList(), {}, 2);
    row->setTask(first->task());
    FlightEditDialog editor(nullptr, row, &tasks);
    EXPECT_EQ(child<QLabel>(editor, "task_info_")->text(), first->task()->getName());
    // Stays null if the task dialog never opens, which makes the check below fail.
    TaskListItem* preselected = nullptr;
    // Runs in place of the user while the task dialog is open. It notes the current item before
    // changing it, or the preselection would be lost.
    prompts.onDialog = [&](QDialog&) {
        preselected = tasks.currentTaskItem();
        tasks.tasksList()->setCurrentItem(second);
        return QDialog::Accepted;
    };
    child<QPushButton>(editor, "task_button_")->click();
    EXPECT_EQ(preselected, first); // the flight's task is preselected
    EXPECT_EQ(row->task(), second->task());
    child<QPushButton>(editor, "cancel_button_")->click();
    EXPECT_EQ(row->task(), second->task());
}

TEST_F(Editor, ImportedDeclarationBecomesATaskOnceInTheList)
{
    Flight* row = igcFlight(igcfile::declaration(
        {{47.0, 10.0, "Start"}, {47.2, 10.1, "TP One"}, {47.3, 10.3, "TP Two"}, {47.01, 10.01, "Finish"}}));
    FlightEditDialog editor(nullptr, row, &tasks);
    child<QPushButton>(editor, "import_task_")->click();
    ASSERT_NE(row->task(), nullptr);
    const std::vector<VntTaskPoint>& points = row->task()->points;
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[1].name, "TP One");
    // 47.3 degrees is 47 degrees 18.000 minutes, which the file's thousandths of a minute hold
    // exactly. One thousandth is about 1.7e-5 degrees, so an error of a single unit already fails.
    EXPECT_NEAR(points[2].lat, 47.3, 1e-5);
    EXPECT_NEAR(points[2].lon, 10.3, 1e-5);
    // The declaration's lines carry just a position and a name, so the zone, radius and elevation
    // are values the import fills in.
    EXPECT_EQ(points[3].oz, VntTaskPoint::CYLINDER);
    EXPECT_EQ(points[3].radius, 500);
    EXPECT_EQ(points[3].elevation, 0);
    EXPECT_EQ(child<QLabel>(editor, "task_info_")->text(), QString("Start - TP One - TP Two - Finish"));
    EXPECT_EQ(tasks.tasksList()->topLevelItemCount(), 1);
    // Kept to show that a second import ends at the same Task object, not at an equal copy of it.
    Task* imported = row->task();
    child<QPushButton>(editor, "import_task_")->click();
    EXPECT_EQ(tasks.tasksList()->topLevelItemCount(), 1);
    EXPECT_EQ(row->task(), imported);
    EXPECT_TRUE(prompts.prompts.empty());
}

TEST_F(Editor, ImportFailuresKeepTheTask)
{
    // Without a declaration the file is readable but has no C records, which is the first of the
    // two failures.
    Flight* row = igcFlight();
    FlightEditDialog editor(nullptr, row, &tasks);
    child<QPushButton>(editor, "import_task_")->click();
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].text,
              "<b>Import task from IGC file failed!</b>\nNo task found in file <tt>" + igcPath + "</tt>\n");
    // The flight is already set up from this file, so the second message shows that each import
    // reads it from disk again.
    QFile::remove(igcPath);
    child<QPushButton>(editor, "import_task_")->click();
    ASSERT_EQ(prompts.prompts.size(), 2u);
    EXPECT_EQ(prompts.prompts[1].text,
              "<b>Import task from IGC file failed!</b>\nLoad source file <tt>" + igcPath + "</tt> failed!\n");
    EXPECT_EQ(row->task(), nullptr);
}

} // namespace
