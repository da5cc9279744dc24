/*
 * Runs the traffic page: a flat list whose rows are Flight items, with buttons that add, edit,
 * delete and synchronize them. Rows come from the user or, through addFlight, from a situation's
 * entries, and leave again through flights() and writeFlights. Delete and Edit act on current_,
 * which follows the list's current row by way of selectFlight, while the task and synchronize
 * buttons work through the whole list. Since current_ is a plain pointer to a row the list owns,
 * code that removes rows must clear it.
 */
#include "launcher/setup/FlightsDialog.h"

#include "aircraft/IGCLib.h"
#include "base/BtkApplicationPaths.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/setup/Flight.h"
#include "launcher/setup/FlightEditDialog.h"
#include "launcher/setup/TaskListDialog.h"
#include "launcher/setup/TaskListItem.h"
#include "navdata/VntSituationWriter.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

// The label names after # are those that buildForm passes to group(); rename them in both places
// or the titles lose their font.
const char* const pageStyle =
    "FlightsDialog { background-color: #333; }"
    "QWidget { color: white; font-family: \"Roboto\"; font-weight: 500; font-size: 12px; }"
    "QGroupBox { background-color: black; border-radius: 10px; border: none; }"
    "QGroupBox QLabel { background-color: black; }"
    "QLabel#addFlightLabel, QLabel#flightsLabel, QLabel#taskLabel"
    " { font-family: \"Liberation Sans Narrow\"; font-size: 14px; }"
    "QPushButton { color: #cccccc; background-color: #333; padding: 6px; border-radius: 4px; }"
    "QPushButton:hover { color: white; }"
    "QTreeWidget { color: #cccccc; background-color: #333333; font-size: 12px; border-radius: 4px; }"
    "QTreeWidget::item:hover { color: white; }"
    "QTreeWidget::item:selected { background-color: #0078bd; }"
    "QHeaderView::section { font-family: \"Liberation Sans Narrow\"; font-size: 12px; color: #cccccc;"
    " background-color: black; padding: 6px; }"
    "QTimeEdit { background-color: #333; border: none; }";

QPushButton* button(const char* name, const QString& text, QWidget* parent, QBoxLayout* row)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Adding the button here and returning it lets buildForm create, place and connect it in one
    // statement.
    row->addWidget(b);
    return b;
}

// One titled group of buttons above the list.
QHBoxLayout* group(const char* labelName, const QString& title, QWidget* parent, QHBoxLayout* groups)
{
    auto* box = new QGroupBox(parent);
    auto* column = new QVBoxLayout(box);
    auto* label = new QLabel(title, box);
    label->setObjectName(labelName);
    column->addWidget(label);
    auto* row = new QHBoxLayout();
    column->addLayout(row);
    groups->addWidget(box);
    return row;
}

// A colour component of a situation (0 to 1) in whole steps of 1/255, truncated.
int colourStep(double component)
{
    // Undoes the division by 255 in Flight::toEntry. 0.5 gives 127.5 and so 127; the clamp turns
    // 1.2 into 255 and -0.1 into 0, since QColor takes components only from 0 to 255.
    return std::clamp(static_cast<int>(component * 255), 0, 255);
}

QString fromFile(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

} // namespace

// The task list may be null: addFlight, selectTask and the flight editor test for it and then do
// without tasks.
FlightsDialog::FlightsDialog(TaskListDialog* taskList, QWidget* parent) : QFrame(parent), taskList_(taskList)
{
    buildForm();
}

FlightsDialog::~FlightsDialog() = default;

void FlightsDialog::buildForm()
{
    setObjectName("FlightsDialog");
    setStyleSheet(pageStyle);
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout();
    layout->addLayout(groups);

    QHBoxLayout* add = group("addFlightLabel", tr("Add Flight"), this, groups);
    connect(button("add_igc_button_", tr("IGC"), this, add), &QPushButton::clicked, this,
            &FlightsDialog::addIGCFlight);
    connect(button("add_ai_button_", tr("AI"), this, add), &QPushButton::clicked, this, &FlightsDialog::addAIFlight);
    QHBoxLayout* flights = group("flightsLabel", tr("Flights"), this, groups);
    connect(button("del_flight_button_", tr("Delete"), this, flights), &QPushButton::clicked, this,
            &FlightsDialog::deleteFlight);
    // editFlight has two overloads, so qOverload picks the one without arguments.
    connect(button("edit_flight_button_", tr("Edit"), this, flights), &QPushButton::clicked, this,
            qOverload<>(&FlightsDialog::editFlight));
    connect(button("clear_flights_button_", tr("Clear"), this, flights), &QPushButton::clicked, this,
            &FlightsDialog::clearFlights);
    QHBoxLayout* task = group("taskLabel", tr("Task"), this, groups);
    connect(button("set_task_button_", tr("Set"), this, task), &QPushButton::clicked, this,
            &FlightsDialog::selectTask);
    connect(button("clear_task_button_", tr("Clear"), this, task), &QPushButton::clicked, this,
            &FlightsDialog::clearTask);

    list_ = new QTreeWidget(this);
    list_->setObjectName("flight_list_");
    list_->setHeaderLabels({tr("Comp. ID"), tr("Pilot"), tr("Aircraft"), tr("Type"), tr("Task")});
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The rows have no children, so the expanding features are off and a double click is free to
    // open the editor.
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setExpandsOnDoubleClick(false);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Also fires when code changes the current row, which is how a newly added row becomes
    // current_.
    connect(list_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { selectFlight(current); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { editFlight(item); });
    layout->addWidget(list_, 1);

    auto* syncBox = new QGroupBox(this);
    auto* syncRow = new QHBoxLayout(syncBox);
    auto* sync = new QPushButton(tr("Synchronize IGC Flights"), this);
    sync->setObjectName("sync_button_");
    connect(sync, &QPushButton::clicked, this, &FlightsDialog::syncFlights);
    syncTime_ = new QTimeEdit(QTime(0, 0, 0), this);
    syncTime_->setObjectName("sync_time_");
    syncTime_->setDisplayFormat("HH:mm:ss");
    syncRow->addWidget(sync);
    syncRow->addWidget(syncTime_);
    syncRow->addStretch(1);
    layout->addWidget(syncBox);
}

int FlightsDialog::flightCount() const
{
    return list_->topLevelItemCount();
}

Flight* FlightsDialog::flight(int row) const
{
    // Null for a row number out of range or an item that is not a Flight; the loops over the rows
    // test for it.
    return dynamic_cast<Flight*>(list_->topLevelItem(row));
}

std::vector<VntFlightEntry> FlightsDialog::flights() const
{
    std::vector<VntFlightEntry> entries;
    // Entries keep the order of the rows in the list, and so do the blocks that writeFlights
    // produces.
    for (int row = 0; row < flightCount(); ++row)
        if (const Flight* f = flight(row))
            entries.push_back(f->toEntry());
    return entries;
}

void FlightsDialog::writeFlights(std::ostream& out) const
{
    for (const VntFlightEntry& entry : flights()) {
        VntSituationWriter::writeFlightBlock(out, entry);
        // Flushed block by block, so finished flights have left the stream's buffer before the
        // next one is written.
        out.flush();
    }
}

void FlightsDialog::warnLoadFailed(const QString& path, const QString& reason)
{
    // The message contains tags and is shown as rich text, so the reason is escaped; a < in it
    // would otherwise be read as markup.
    LauncherPrompts::warning(this, tr("error"),
                             tr("Load IGC file <br><tt>") + path + tr("</tt>\n failed!") +
                                 (reason.isEmpty() ? QString() : "<br>" + reason.toHtmlEscaped()));
}

// Adds a row from a situation's entry, in two steps: the setup for its kind fills in defaults,
// then the entry's own values replace them. False means that no row was left in the list.
bool FlightsDialog::addFlight(const VntFlightEntry& entry)
{
    if (entry.type == VntFlightEntry::VPOS) {
        // A tracked aircraft needs its live feed, which the page cannot hold or write back.
        std::cerr << "Tracked aircraft \"" << entry.tracker_id << "\" is not listed as a flight" << std::endl;
        return false;
    }
    const QString path = fromFile(entry.igc_file);
    // Checked before a row exists. A missing recording is only logged, whereas one that is there
    // but cannot be loaded also brings up a warning.
    if (!path.isEmpty() && path.endsWith(".igc", Qt::CaseInsensitive) && !QFileInfo::exists(path)) {
        std::cerr << "Error: couldn't find IGC file: " << entry.igc_file << std::endl;
        return false;
    }
    // The constructor already puts the row in the list, so a failed setup must delete it; the
    // item's destructor takes it out again.
    auto* row = new Flight(list_);
    if (entry.type == VntFlightEntry::IGC) {
        if (!row->setupIGCFlight(path)) {
            warnLoadFailed(path, row->loadError());
            delete row;
            return false;
        }
    } else {
        row->setupAIFlight();
    }
    // Empty texts leave what the setup found: an AI row keeps its "AI Pilot n" and an IGC row the
    // pilot named in its file.
    if (!entry.pilot_name.empty())
        row->setPilotName(fromFile(entry.pilot_name));
    if (!entry.glider_type.empty())
        row->setAircraftType(fromFile(entry.glider_type));
    if (!entry.aircraft_id.empty())
        row->setModel(fromFile(entry.aircraft_id));
    if (!entry.comp_id.empty())
        row->setCompId(fromFile(entry.comp_id));
    if (!entry.registration.empty())
        row->setRegistration(fromFile(entry.registration));
    // Replaces the release offset found by setupIGCFlight, even with 0, and drops fractions: 90.7
    // becomes 90.
    row->setStartOffset(static_cast<int>(entry.start_time));
    // Only the task's id is looked up, not the points stored in the entry; an id the task list
    // does not know leaves the row without a task.
    if (TaskListItem* item = taskList_ ? taskList_->taskItemById(entry.task_id) : nullptr; item && item->task())
        row->setTask(item->task());
    row->setRegColor(QColor(colourStep(entry.reg_color[0]), colourStep(entry.reg_color[1]),
                            colourStep(entry.reg_color[2]), 255));
    return true;
}

void FlightsDialog::selectFlight(QTreeWidgetItem* item)
{
    // A null item is ignored, so current_ keeps its value when the list has no current row; the
    // deleting methods therefore clear it themselves.
    if (Flight* f = dynamic_cast<Flight*>(item))
        current_ = f;
}

void FlightsDialog::addAIFlight()
{
    auto* row = new Flight(list_);
    row->setupAIFlight();
    // Makes the list report the change, which sets current_, so Edit and Delete work on the new
    // row at once.
    list_->setCurrentItem(row);
}

void FlightsDialog::addIGCFlight()
{
    const QString folder = QString::fromStdString(Btk::dataDir) + "/log";
    const QStringList paths = LauncherPrompts::getOpenFileNames(this, tr("Choose a file to open"), folder,
                                                                tr("IGC Log files (*.igc *.IGC);;All Files (*)"));
    Flight* last = nullptr;
    for (const QString& path : paths) {
        IGCLib igc;
        // A trial read before a row is made; setupIGCFlight reads the file again for itself. A
        // file that fails is reported and skipped, and the others are still added.
        if (!igc.readFile(path.toUtf8().toStdString())) {
            warnLoadFailed(path, QString::fromStdString(igc.readError()));
            continue;
        }
        // Four fixes are refused and five accepted. The limit holds only for files picked here;
        // addFlight takes any recording with at least one fix.
        if (igc.fixes.size() <= 4) {
            warnLoadFailed(path, tr("Fixes in it: %1; a replay needs more than 4.").arg(igc.fixes.size()));
            continue;
        }
        auto* row = new Flight(list_);
        if (row->setupIGCFlight(path)) {
            last = row;
        } else {
            warnLoadFailed(path, row->loadError());
            delete row;
        }
    }
    // Selects the last row that loaded; if none did, the selection stays as it was.
    if (last)
        list_->setCurrentItem(last);
}

void FlightsDialog::deleteFlight()
{
    if (!current_)
        return;
    // Deleting the current row makes the list report a new one while delete is still running,
    // which calls selectFlight. The local copy and the cleared field keep that call from meeting a
    // pointer to the dying row.
    Flight* row = current_;
    current_ = nullptr;
    delete row;
    // The list makes another row current; it becomes the page's only when selected.
    current_ = nullptr;
}

void FlightsDialog::removeAll()
{
    // With the list empty the numbering starts over, so the next AI row is "AI Pilot 1" with id AA
    // again. Deleting single rows does not do this.
    Flight::resetAICounter();
    current_ = nullptr;
    // Deletes the Flight items as well. The field is cleared before and after, for the same reason
    // as in deleteFlight.
    list_->clear();
    current_ = nullptr;
}

void FlightsDialog::clearFlights()
{
    // No is passed as the default button, and anything but Yes keeps the flights.
    const QMessageBox::StandardButton answer = LauncherPrompts::question(
        this, tr("Really delete all flights?"), tr("This will delete all flights\nAre you sure?"), QMessageBox::No);
    if (answer == QMessageBox::Yes)
        removeAll();
}

void FlightsDialog::editFlight()
{
    if (!current_)
        return;
    // The result of the dialog is not needed: its accept() writes to the row itself, and the
    // Flight setters refresh the columns.
    FlightEditDialog editor(this, current_, taskList_);
    LauncherPrompts::exec(editor);
}

void FlightsDialog::editFlight(QTreeWidgetItem* item)
{
    if (Flight* f = dynamic_cast<Flight*>(item))
        current_ = f;
    // An item that is not a Flight leaves current_ alone, so the row chosen before is edited
    // instead.
    editFlight();
}

void FlightsDialog::syncFlights()
{
    const QTime t = syncTime_->time();
    for (int row = 0; row < flightCount(); ++row) {
        Flight* f = flight(row);
        if (!f || f->kind() != Flight::IgcFlight)
            continue;
        // Moves the replays to one shared time of day. For 10:20:00, a first fix at 10:15:00 gives
        // 300 and one at 10:18:00 gives 120. A flight whose first fix is at or after that time
        // keeps its offset.
        const int d = f->firstFixTime().secsTo(t);
        if (d > 0)
            f->setStartOffset(d);
    }
}

void FlightsDialog::selectTask()
{
    if (!taskList_ || LauncherPrompts::exec(*taskList_) != QDialog::Accepted)
        return;
    TaskListItem* item = taskList_->currentTaskItem();
    if (!item || !item->task())
        return;
    // The rows share the same Task object rather than copies, AI and IGC flights alike, and lose
    // whatever task they had.
    for (int row = 0; row < flightCount(); ++row)
        if (Flight* f = flight(row))
            f->setTask(item->task());
    taskList_->saveTasks();
}

void FlightsDialog::clearTask()
{
    for (int row = 0; row < flightCount(); ++row)
        if (Flight* f = flight(row))
            f->setTask(nullptr);
}

void FlightsDialog::setMultiplayerMode(bool on)
{
    // Rows are dropped without the question that clearFlights asks, and switching the mode off
    // does not bring them back.
    if (on)
        removeAll(); // the server decides the traffic
    multiplayerMode_ = on;
    // Disabling the frame also disables its buttons and the list, so the user cannot add flights
    // until the mode ends.
    setEnabled(!on);
}
