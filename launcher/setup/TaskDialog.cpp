/*
 * Edits the task held by one TaskListItem, directly in that task's point vector. Changes to the
 * list of points go through taskChanged, which refreshes angles, name and distance, and
 * updateTPList, which rebuilds the rows and emits taskUpdated. Changes to the selected point's
 * name, type or radius go into the copy currentTP_, and applyCurrentTP writes that back to the
 * vector and its one row. Row numbers double as point indexes throughout. Start altitude and time
 * live in their widgets alone, and multiplayer mode locks the editing controls.
 */
#include "launcher/setup/TaskDialog.h"
#include "launcher/setup/UnitValueBox.h"

#include "base/BtkLogger.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/app/LauncherStyle.h"
#include "launcher/setup/Task.h"
#include "launcher/setup/TaskEditWidget.h"
#include "launcher/setup/TaskListItem.h"
#include "launcher/setup/TaskPointItem.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr double mToFt = 3.2808399;
constexpr double ftToM = 0.3048;

// Reads the global setting at the moment of the call. unitsChanged goes by its argument instead.
bool imperial() { return displayUnits == 1; }

// Whole display units, truncated toward zero.
int truncated(double value) { return static_cast<int>(value); }

const char* const panelStyle = R"(
TaskDialog { background-color: rgba(0, 0, 0, 170); }
QWidget { color: white; font-family: "Roboto"; font-weight: 500; font-size: 12px; }
QWidget:disabled { color: #666; }
QLineEdit, QComboBox, QSpinBox, QTimeEdit { background-color: #333; border: none; }
QPushButton { color: #cccccc; background-color: #333; border: none; padding: 6px; }
QPushButton:hover { color: white; }
QPushButton:checked { color: white; background-color: #0078bd; }
QPushButton:disabled { color: #666; }
QCheckBox { background: transparent; }
QLabel#mainHeadingLabel { font-family: "Liberation Sans Narrow"; font-weight: normal; font-size: 20px; }
QLabel#wptHeadingLabel, QLabel#raceHeadingLabel { font-family: "Liberation Sans Narrow"; font-weight: normal; font-size: 14px; }
QTreeWidget { font-size: 14px; color: #cccccc; background-color: #333333; border: none; }
QTreeWidget::item:selected { background-color: #0078bd; color: white; }
QHeaderView::section { font-size: 14px; font-weight: bold; color: white; background-color: black; border: none; padding: 2px; }
)";

// Hands the widget back, so that creating, naming and storing it fit into one expression. The
// style sheet finds the headings by these names.
template <class T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

QLabel* fieldLabel(const QString& text, const char* name)
{
    QLabel* label = named(new QLabel(text), name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(100);
    return label;
}

QPushButton* button(const QString& text, const char* name, bool flat = true)
{
    QPushButton* b = named(new QPushButton(text), name);
    b->setFlat(flat);
    return b;
}

} // namespace

TaskDialog::TaskDialog(QWidget* parent) : QFrame(parent)
{
    // Needed for signals that carry a VntTaskPoint through a queued connection.
    qRegisterMetaType<VntTaskPoint>("VntTaskPoint");
    setObjectName("TaskDialog");
    setWindowTitle("Form");
    resize(334, 523);
    // Comes before the connections, which need the widgets to exist. It also lets the form set its
    // starting values without calling any slot.
    buildForm();
    setStyleSheet(QString(panelStyle) + LauncherStyle::checkBoxes);

    connect(newTaskButton, &QPushButton::clicked, this, &TaskDialog::newTask);
    connect(editTaskButton, &QPushButton::toggled, this, &TaskDialog::taskEditMode);
    connect(loadTaskButton, &QPushButton::clicked, this, &TaskDialog::selectTask);
    connect(wptListButton, &QPushButton::clicked, this, &TaskDialog::selectWaypoint);
    connect(deleteWpButton, &QPushButton::clicked, this, &TaskDialog::deleteSelectedTP);
    connect(taskPointsList, &QTreeWidget::currentItemChanged, this, &TaskDialog::currentTPChanged);
    connect(taskPointsList, &TaskEditWidget::moveTP, this, &TaskDialog::moveTP);
    connect(name_edit_, &QLineEdit::editingFinished, this, &TaskDialog::tpNameChanged);
    connect(oz_type_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &TaskDialog::ozTypeChanged);
    connect(oz_radius_, QOverload<int>::of(&QSpinBox::valueChanged), this, &TaskDialog::ozRadiusChanged);
    // The start time can be edited only with Open unchecked and outside multiplayer mode.
    // setMultiplayerMode applies the same rule, so the two must be changed together.
    connect(open_start_, &QCheckBox::toggled, start_gate_time_, [this](bool open) {
        start_gate_time_->setEnabled(!open && !multiplayerMode_);
    });

    deleteAction_ = new QAction(tr("Delete TP"), taskPointsList);
    deleteAction_->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    // Only while the tree has the focus: Backspace in the name edit must not delete a point.
    deleteAction_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    taskPointsList->addAction(deleteAction_);
    connect(deleteAction_, &QAction::triggered, this, &TaskDialog::deleteSelectedTP);

    taskPointsList->clear();
    // Refilling the box changes its index and calls ozTypeChanged, which returns at once because
    // no task is set yet.
    oz_type_->clear();
    // The order matters: a row's index is stored as the point's oz value and used again to select
    // the row.
    oz_type_->addItems({tr("Beercan"), tr("FAI Sector"), tr("Line")});
}

TaskDialog::~TaskDialog() = default;

void TaskDialog::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mainHeadingLabel = named(new QLabel(tr("Task")), "mainHeadingLabel"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    newTaskButton = button(tr("New"), "newTaskButton");
    editTaskButton = button(tr("Edit"), "editTaskButton", false);
    editTaskButton->setCheckable(true);
    loadTaskButton = button(tr("Task List"), "loadTaskButton");
    wptListButton = button(tr("TP List"), "wptListButton");
    wptListButton->setToolTip(tr("Show waypoint list"));
    deleteWpButton = button(tr("Delete"), "deleteWpButton");
    for (QPushButton* b : {newTaskButton, editTaskButton, loadTaskButton, wptListButton, deleteWpButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    taskPointsList = named(new TaskEditWidget, "taskPointsList");
    taskPointsList->setMinimumHeight(120);
    taskPointsList->setColumnCount(3);
    taskPointsList->setHeaderLabels({tr("ID"), tr("Name"), tr("Dist")});
    taskPointsList->setRootIsDecorated(false);
    taskPointsList->setItemsExpandable(false);
    taskPointsList->setAllColumnsShowFocus(true);
    taskPointsList->setWordWrap(true);
    taskPointsList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    taskPointsList->header()->setDefaultSectionSize(100);
    // The name takes the room the panel has; the distance always shows whole, also where
    // the location page leaves the panel narrower than the 60 + 150 pixels of the first two.
    taskPointsList->header()->setStretchLastSection(false);
    taskPointsList->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    taskPointsList->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    layout->addWidget(taskPointsList, 1);

    auto* total = new QHBoxLayout;
    total->addWidget(fieldLabel(tr("Total distance:"), "label_7"), 1);
    tot_distance_w_ = named(new QLineEdit, "tot_distance_w_");
    tot_distance_w_->setMaximumWidth(80);
    tot_distance_w_->setReadOnly(true);
    total->addWidget(tot_distance_w_);
    layout->addLayout(total);

    layout->addWidget(named(new QLabel(tr("Waypoint")), "wptHeadingLabel"));
    auto* point = new QGridLayout;
    name_edit_ = named(new QLineEdit, "name_edit_");
    name_edit_->setMinimumWidth(110);
    oz_type_ = named(new QComboBox, "oz_type_");
    oz_type_->addItems({"Beercan", "FAI Sector", "Line"});
    oz_radius_ = named(new QSpinBox, "oz_radius_");
    // Metres, whatever the display units are; ozRadiusChanged stores the number as it is.
    oz_radius_->setRange(0, 9999999);
    oz_radius_->setSingleStep(100);
    point->addWidget(fieldLabel(tr("Name"), "label"), 0, 0);
    point->addWidget(name_edit_, 0, 1);
    point->addWidget(fieldLabel(tr("Type"), "label_2"), 1, 0);
    point->addWidget(oz_type_, 1, 1);
    point->addWidget(fieldLabel(tr("Radius"), "label_3"), 2, 0);
    point->addWidget(oz_radius_, 2, 1);
    layout->addLayout(point);

    layout->addWidget(named(new QLabel(tr("Race settings")), "raceHeadingLabel"));
    auto* race = new QGridLayout;
    start_gate_alt_ = named(new QSpinBox, "start_gate_alt_");
    start_gate_alt_->setRange(0, 99999);
    start_gate_alt_->setValue(1000);
    start_gate_alt_->setSuffix("m");
    start_gate_time_ = named(new QTimeEdit, "start_gate_time_");
    start_gate_time_->setDisplayFormat("HH:mm:ss");
    // Matches the Open box, which starts checked. The connection that couples the two does not
    // exist yet.
    start_gate_time_->setEnabled(false);
    open_start_ = named(new QCheckBox(tr("Open")), "open_start_");
    open_start_->setChecked(true);
    regatta_start_ = named(new QCheckBox(tr("Regatta start")), "regatta_start_");
    race->addWidget(fieldLabel(tr("Start altitude"), "label_6"), 0, 0);
    race->addWidget(start_gate_alt_, 0, 1, 1, 2);
    race->addWidget(fieldLabel(tr("Start time"), "label_5"), 1, 0);
    race->addWidget(start_gate_time_, 1, 1);
    race->addWidget(open_start_, 1, 2);
    race->addWidget(regatta_start_, 2, 1, 1, 2);
    layout->addLayout(race);
}

// The editing methods ask this first, since an item may exist without a task behind it.
bool TaskDialog::hasTask() const { return taskItem_ && taskItem_->task(); }

Task* TaskDialog::getTask() const { return taskItem_ ? taskItem_->task() : nullptr; }

// An item that is null or has no task is ignored and the current one stays; clearTask is the way
// to show nothing. updateTPList relies on this when it uses the task unchecked.
void TaskDialog::setTaskItem(TaskListItem* item)
{
    if (!item || !item->task())
        return;
    taskItem_ = item;
    updateTPList();
}

void TaskDialog::clearTask()
{
    taskItem_ = nullptr;
    updateTPList();
}

void TaskDialog::setEditMode(bool on) { editTaskButton->setChecked(on); }

void TaskDialog::editFinished() { editTaskButton->setChecked(false); }

// Brings the derived values in line with the points: zone angles, then name and distance in the
// task list. The caller must have made sure that there is a task. It neither rebuilds the rows nor
// emits anything.
void TaskDialog::taskChanged()
{
    taskItem_->task()->calcSectorAngles();
    taskItem_->updateName();
    taskItem_->updateDistance();
}

// Rebuilds the rows from the task and emits taskUpdated in each case: no item, an empty task, or a
// task with points. Clearing the tree also drops the selection, so the row items from before must
// not be used afterwards.
void TaskDialog::updateTPList()
{
    taskPointsList->clear();
    if (!taskItem_) {
        tot_distance_w_->clear();
        emit taskUpdated();
        return;
    }
    Task* task = taskItem_->task();
    if (task->points.empty()) {
        // A placeholder that can't be selected. It is a plain tree item, so the type checks in
        // currentTPChanged and applyCurrentTP keep it from being taken for a point.
        auto* row = new QTreeWidgetItem(taskPointsList);
        row->setText(1, tr("<empty task>"));
        row->setFlags(Qt::ItemIsEnabled);
        tot_distance_w_->clear();
    } else {
        taskChanged();
        const int count = static_cast<int>(task->points.size());
        // The first row has a leg of 0 and each further row the distance from the point before it.
        // Legs of 120.5 and 80.3 km show a total of 200.8 km.
        double totalKm = 0;
        for (int i = 0; i < count; ++i) {
            double legKm = 0;
            if (i > 0) {
                const VntTaskPoint& from = task->points[i - 1];
                double metres = 0, course = 0;
                task->points[i].bearingFrom(from.lat, from.lon, metres, course);
                legKm = metres / 1000;
            }
            totalKm += legKm;
            // The tree given as parent takes ownership, so the next clear() deletes the row.
            new TaskPointItem(taskPointsList, task->points[i], i, count, legKm);
        }
        tot_distance_w_->setText(QString("%1 km").arg(totalKm, 0, 'f', 1));
        taskPointsList->setColumnWidth(0, 60);
    }
    emit taskUpdated();
}

// Zone, radius and orientation keep the defaults of VntTaskPoint.
VntTaskPoint TaskDialog::newPoint(int id, const QString& name, double lat, double lon) const
{
    VntTaskPoint p; // 500 m cylinder, auto-oriented
    p.index = id;
    p.name = name.toStdString();
    p.lat = lat;
    p.lon = lon;
    return p;
}

// Appends the point at the end; id becomes the point's index field and has no influence on its
// place.
void TaskDialog::addTP(int id, QString name, double lat, double lon)
{
    if (!hasTask())
        return;
    taskItem_->task()->points.push_back(newPoint(id, name, lat, lon));
    taskChanged();
    updateTPList();
}

// Inserts behind row id: -1 puts the point first, and the last row's number puts it at the end.
// Anything outside that range is ignored.
void TaskDialog::insertTP(int id, QString name, double lat, double lon)
{
    if (!hasTask())
        return;
    std::vector<VntTaskPoint>& points = taskItem_->task()->points;
    const int at = id + 1;
    if (at < 0 || at > static_cast<int>(points.size()))
        return;
    points.insert(points.begin() + at, newPoint(-1, name, lat, lon));
    taskChanged();
    updateTPList();
}

// Puts a fresh point in place of the old one, so a changed radius, zone type or angle goes back to
// its default as well.
void TaskDialog::editTP(int id, QString name, double lat, double lon)
{
    if (!hasTask())
        return;
    std::vector<VntTaskPoint>& points = taskItem_->task()->points;
    if (id < 0 || id >= static_cast<int>(points.size()))
        return;
    points[id] = newPoint(-1, name, lat, lon);
    taskChanged();
    updateTPList();
}

// Moves point src_id to just behind point dst_id, where -1 means the front and a number past the
// end means the last place. Taking A B C D, moving 3 behind 0 first gives A D B C D and then, with
// index 4 erased, A D B C. Moving 0 behind 2 gives A B C A D, then B C A D.
void TaskDialog::moveTP(int src_id, int dst_id)
{
    if (!hasTask())
        return;
    std::vector<VntTaskPoint>& points = taskItem_->task()->points;
    const int count = static_cast<int>(points.size());
    if (src_id == dst_id || src_id < 0 || src_id >= count || dst_id < -1)
        return;
    // A copy, because the insertion shifts or reallocates the elements.
    const VntTaskPoint moved = points[src_id];
    if (dst_id < count - 1)
        points.insert(points.begin() + dst_id + 1, moved);
    else
        points.push_back(moved);
    taskChanged();
    // An insertion in front of the source has pushed it up by one; an insertion behind it leaves
    // its index alone.
    points.erase(points.begin() + (dst_id < src_id ? src_id + 1 : src_id));
    taskChanged();
    updateTPList();
}

void TaskDialog::deleteSelectedTP()
{
    if (!hasTask())
        return;
    // The placeholder of an empty task has row number 0 too, but removeTP rejects that index
    // because there are no points.
    if (QTreeWidgetItem* current = taskPointsList->currentItem())
        removeTP(taskPointsList->indexOfTopLevelItem(current));
}

// Ignores an index outside the list, so callers need not check theirs.
void TaskDialog::removeTP(int id)
{
    if (!hasTask())
        return;
    std::vector<VntTaskPoint>& points = taskItem_->task()->points;
    if (id < 0 || id >= static_cast<int>(points.size()))
        return;
    points.erase(points.begin() + id);
    // Needed even though updateTPList calls it too: once the last point is gone, updateTPList
    // takes its empty-task branch, which does not refresh the name and distance in the task list.
    taskChanged();
    updateTPList();
}

// Loads the selected point into currentTP_ and the edit fields. Clearing the tree can call this
// with null, and then the fields and currentTP_ stay as they were.
void TaskDialog::currentTPChanged(QTreeWidgetItem* curr, QTreeWidgetItem*)
{
    if (!curr || curr->type() != TaskPointItem::itemType)
        return;
    currentTP_ = static_cast<TaskPointItem*>(curr)->point();
    {
        // Showing a point must not write the shown (truncated) radius back into it.
        const QSignalBlocker blockType(oz_type_), blockRadius(oz_radius_);
        // The name edit needs no blocker, since setText does not emit editingFinished.
        name_edit_->setText(QString::fromStdString(currentTP_.name));
        oz_type_->setCurrentIndex(currentTP_.oz);
        oz_radius_->setValue(truncated(currentTP_.radius));
    }
    emit setCurrentTP(currentTP_);
}

// Writes currentTP_ back to the vector and to its row. It updates the one row instead of
// rebuilding the tree, so the selection survives while the user types. The zone angles need no new
// calculation, because a point's position does not change here.
void TaskDialog::applyCurrentTP()
{
    QTreeWidgetItem* current = taskPointsList->currentItem();
    if (!hasTask() || !current || current->type() != TaskPointItem::itemType)
        return;
    auto* row = static_cast<TaskPointItem*>(current);
    std::vector<VntTaskPoint>& points = taskItem_->task()->points;
    const int at = taskPointsList->indexOfTopLevelItem(row);
    if (at < 0 || at >= static_cast<int>(points.size()))
        return;
    points[at] = currentTP_;
    taskItem_->updateName();
    taskItem_->updateDistance();
    row->setPoint(currentTP_);
    emit taskUpdated();
}

void TaskDialog::ozRadiusChanged(int radius)
{
    // A value the point already has is dropped, which saves a needless taskUpdated.
    if (!hasTask() || radius == currentTP_.radius)
        return;
    currentTP_.radius = radius;
    applyCurrentTP();
}

void TaskDialog::ozTypeChanged(int index)
{
    // A combo box reports index -1 when it is cleared; that is not a zone type.
    if (!hasTask() || index < 0 || index == currentTP_.oz)
        return;
    currentTP_.oz = index;
    // The opening angle goes with the type and has no field on the form, so changing the type
    // overwrites any other value.
    currentTP_.angle2 = index == VntTaskPoint::SECTOR ? 45 : 180;
    applyCurrentTP();
}

// editingFinished comes on Enter and again when the field loses the focus. Comparing the names
// keeps the second one from reporting a change.
void TaskDialog::tpNameChanged()
{
    if (!hasTask())
        return;
    const std::string name = name_edit_->text().toStdString();
    if (name == currentTP_.name)
        return;
    currentTP_.name = name;
    applyCurrentTP();
}

// Converts the start altitude shown when the display units switch. It takes the units to have
// really changed: a switch to feet reads the box as metres, with factor 1, and a switch to metres
// reads it as feet.
void TaskDialog::unitsChanged(int units)
{
    logDebug() << "LocationDialog::unitsChanged()";
    const bool imperial = units == 1;
    const double metres = UnitValueBox::metric(start_gate_alt_, imperial ? 1.0 : ftToM); // shown in the old units
    start_gate_alt_->setSuffix(imperial ? " ft" : " m");
    // 1000 m is 3280.84 ft and shows as 3280. Taken back by the factor alone that would be 999.7
    // m, so show gets the exact metres along with the rounded number.
    UnitValueBox::show(start_gate_alt_, metres, truncated(imperial ? metres * mToFt : metres));
}

// The result is in metres whatever the box shows.
double TaskDialog::getStartGateAltitude() const
{
    return UnitValueBox::metric(start_gate_alt_, imperial() ? ftToM : 1.0);
}

void TaskDialog::setStartGateAltitude(double metres)
{
    start_gate_alt_->setSuffix(imperial() ? " ft" : " m");
    UnitValueBox::show(start_gate_alt_, metres, truncated(imperial() ? metres * mToFt : metres));
}

// Seconds after midnight, so 12:30:00 gives 45000, or -1 for an open start.
int TaskDialog::getStartGateOpenTime() const
{
    if (open_start_->isChecked())
        return -1;
    return QTime(0, 0).secsTo(start_gate_time_->time());
}

// Zero or a negative number checks Open, so midnight itself cannot be set as a gate time here. A
// positive number leaves Open as it is; clearing it takes setOpenStart(false).
void TaskDialog::setStartGateTime(int seconds)
{
    logDebug() << "setStartGateTime(" << seconds << ")";
    // QTime wraps at midnight: 90000 seconds show as 01:00:00.
    start_gate_time_->setTime(QTime(0, 0).addSecs(seconds));
    if (seconds <= 0)
        open_start_->setChecked(true);
}

void TaskDialog::setOpenStart(bool on) { open_start_->setChecked(on); }

bool TaskDialog::isRegattaStart() const { return regatta_start_->isChecked(); }

void TaskDialog::setRegattaStart(bool on) { regatta_start_->setChecked(on); }

// Locks the controls against the user. The setters of this class still work on disabled widgets,
// so the values can go on being set from code.
void TaskDialog::setMultiplayerMode(bool on)
{
    multiplayerMode_ = on;
    for (QWidget* w : std::initializer_list<QWidget*>{newTaskButton, editTaskButton, loadTaskButton, wptListButton,
                                                      deleteWpButton, name_edit_, oz_type_, oz_radius_, regatta_start_,
                                                      open_start_, start_gate_alt_})
        w->setEnabled(!on);
    // Leaving multiplayer mode must not free the time field while Open is checked, so it is
    // handled apart from the others.
    start_gate_time_->setEnabled(!on && !open_start_->isChecked());
    // The tree stays usable for looking at points, but the server's task is not reordered.
    taskPointsList->setDragEnabled(!on);
    // Disabling the Delete button does not reach the tree's shortcut, which is an action of its
    // own.
    deleteAction_->setEnabled(!on);
}

// The base class ignores the event, and Qt would then offer it to the parent widget. Accepting it
// afterwards keeps a click on the bare panel from reaching what lies behind; the order of the two
// calls matters.
void TaskDialog::mousePressEvent(QMouseEvent* event)
{
    QFrame::mousePressEvent(event);
    event->accept();
}

void TaskDialog::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    event->accept();
}

// The same for the wheel, so that turning it over the panel does not scroll or zoom a widget
// behind it.
void TaskDialog::wheelEvent(QWheelEvent* event)
{
    QFrame::wheelEvent(event);
    event->accept();
}
