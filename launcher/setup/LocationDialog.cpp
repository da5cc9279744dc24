/*
 * Each change of scenery goes through selectScenery(QListWidgetItem*), whether it starts from a
 * click, an arrow button, a path or the first load. That method hands the new record to the
 * airfield panel, the map, the task list and the waypoint list in turn, and then emits
 * sceneryChanged. The shared state is current_, a pointer to a row the list widget owns, so it has
 * to be dropped before the rows are. The shown task is held twice, as an item in the task panel
 * and as a Task on the map, and showTask() and clearTask() keep the two in step. Tasks are saved
 * against the outgoing scenery before the next one's are loaded.
 */
#include "launcher/setup/LocationDialog.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "launcher/app/FlickCharm.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/setup/AirportDialog.h"
#include "launcher/setup/LocationSelect.h"
#include "launcher/setup/MapGraphicsScene.h"
#include "launcher/setup/MapMenuBar.h"
#include "launcher/setup/TaskDialog.h"
#include "launcher/setup/TaskListDialog.h"
#include "launcher/setup/TaskListItem.h"
#include "launcher/setup/TurnPointItem.h"
#include "launcher/setup/WaypointListDialog.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The # selectors match object names, so the names given in arrowButton() and buildForm() must
// stay the same as here, or the widgets lose their look. On hover the padding shrinks from 6 to 2
// pixels, which lets the arrow picture grow by 4 pixels on each side; pressing puts it back.
const char* const columnStyle = R"(
QFrame#frame { background-color: #333; border: 4px solid black; }
QPushButton { color: white; background-color: black; border: none; outline: none; }
QPushButton#prev_item_button_ { image: url(:/images/arrow_up_24.png); padding: 6px; }
QPushButton#prev_item_button_:hover { padding: 2px; }
QPushButton#prev_item_button_:pressed { padding: 6px; }
QPushButton#next_item_button_ { image: url(:/images/arrow_down_24.png); padding: 6px; }
QPushButton#next_item_button_:hover { padding: 2px; }
QPushButton#next_item_button_:pressed { padding: 6px; }
QListWidget#scenery_bar_ { background-color: #333; border: none; }
QListWidget#scenery_bar_::item { background-color: #333; color: white; font-family: "Roboto"; font-weight: 500;
                                 padding-top: 4px; padding-left: 4px; padding-right: 4px; }
QListWidget#scenery_bar_::item:selected { background-color: #0078bd; }
)";

// The button has no parent yet; adding it to the column's layout gives it one, and with that an
// owner.
QPushButton* arrowButton(const char* name, const char* icon)
{
    auto* button = new QPushButton;
    button->setObjectName(name);
    button->setFixedSize(114, 30);
    button->setFlat(true);
    button->setIcon(QIcon(icon));
    return button;
}

// The type tag is checked before the cast, so a foreign item gives null, and so does a null item,
// such as the one item(0) returns for an empty list.
LocationSelect* asScenery(QListWidgetItem* item)
{
    return item && item->type() == LocationSelect::itemType ? static_cast<LocationSelect*>(item) : nullptr;
}

} // namespace

// The order matters: buildForm() creates map_, the list and the arrow buttons, and the overlay and
// the connections below use them.
LocationDialog::LocationDialog(TaskListDialog* taskList, QWidget* parent) : QWidget(parent), taskList_(taskList)
{
    setObjectName("LocationDialog");
    waypointList_ = new WaypointListDialog(this);
    waypointList_->hide();
    connect(waypointList_, &WaypointListDialog::selectWaypoint, this, &LocationDialog::addFromWaypointList);
    buildForm();

    // This layout sits on the map widget itself, so the tool bar and the panels float over the
    // terrain instead of taking space from it.
    auto* overlay = new QGridLayout(map_);
    overlay->setSpacing(0);
    overlay->setContentsMargins(0, 0, 0, 0);
    menuBar_ = new MapMenuBar(map_);
    menuBar_->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    overlay->addWidget(menuBar_, 0, 0, Qt::AlignTop);
    task_ = new TaskDialog(map_);
    airport_ = new AirportDialog(map_);
    // Both panels share the cell under the tool bar and start hidden; the tool bar's two buttons
    // show and hide them.
    for (QWidget* panel : {static_cast<QWidget*>(task_), static_cast<QWidget*>(airport_)}) {
        panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
        panel->hide();
        overlay->addWidget(panel, 1, 0, Qt::AlignRight);
    }
    // The panel row takes all the spare height, which keeps the tool bar at its own height at the
    // top.
    overlay->setRowStretch(1, 1);

    connect(menuBar_, &MapMenuBar::airportButtonChecked, this, &LocationDialog::showAirportDialog);
    connect(menuBar_, &MapMenuBar::taskButtonChecked, this, &LocationDialog::showTaskDialog);
    connect(menuBar_, &MapMenuBar::zoomIn, map_, &MapGraphicsScene::zoomIn);
    connect(menuBar_, &MapMenuBar::zoomOut, map_, &MapGraphicsScene::zoomOut);

    (new FlickCharm(this))->enableOn(sceneryBar_); // the scenery list scrolls by flicking, as the aircraft list
    // Clicks and the arrow buttons' setCurrentRow() both arrive here as a selection change, so
    // neither needs its own loading code.
    connect(sceneryBar_, &QListWidget::itemSelectionChanged, this, &LocationDialog::selectionChanged);
    connect(nextButton_, &QPushButton::clicked, this, &LocationDialog::nextScenery);
    connect(prevButton_, &QPushButton::clicked, this, &LocationDialog::prevScenery);
    connect(map_, &MapGraphicsScene::mouseClick, this, &LocationDialog::updateFromMap);
    connect(map_, &MapGraphicsScene::selectAirport, airport_, &AirportDialog::selectAirport);
    connect(airport_, &AirportDialog::aircraftPosChanged, this, &LocationDialog::updateAircraftPos);
    connect(task_, &TaskDialog::selectTask, this, &LocationDialog::showTaskList);
    connect(task_, &TaskDialog::newTask, this, &LocationDialog::newTask);
    connect(task_, &TaskDialog::taskEditMode, this, &LocationDialog::setTaskEditMode);
    // The map holds a pointer to the same Task the panel edits, so a changed task needs only a
    // repaint. QOverload picks the form of update() without arguments.
    connect(task_, &TaskDialog::taskUpdated, map_, QOverload<>::of(&QWidget::update));
    connect(map_, &MapGraphicsScene::editTaskPoint, task_, &TaskDialog::editTP);
    connect(map_, &MapGraphicsScene::addTaskPoint, task_, &TaskDialog::addTP);
    connect(map_, &MapGraphicsScene::insertTaskPoint, task_, &TaskDialog::insertTP);
    connect(map_, &MapGraphicsScene::removeTaskPoint, task_, &TaskDialog::removeTP);
    connect(map_, &MapGraphicsScene::taskEditFinished, this, &LocationDialog::taskEditFinished);
    connect(map_, &MapGraphicsScene::resized, this, &LocationDialog::recalcLayout);
    connect(task_, &TaskDialog::selectWaypoint, this, &LocationDialog::showWaypointList);
    connect(waypointList_, &WaypointListDialog::zoomToWaypoint, map_, &MapGraphicsScene::setCenter);
}

LocationDialog::~LocationDialog() = default;

// Builds only the scenery column and the map; the constructor adds what lies on top of the map.
void LocationDialog::buildForm()
{
    resize(788, 646);
    auto* page = new QHBoxLayout(this);
    page->setSpacing(0);
    page->setContentsMargins(0, 0, 0, 0);

    auto* column = new QFrame;
    column->setObjectName("frame");
    column->setFrameShape(QFrame::NoFrame);
    column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    column->setFixedWidth(122); // the 114-pixel buttons inside the 4-pixel border
    auto* stack = new QVBoxLayout(column);
    stack->setSpacing(2);
    stack->setContentsMargins(0, 0, 0, 0);
    prevButton_ = arrowButton("prev_item_button_", ":/pics/pics/arrow_prev_24.png");
    nextButton_ = arrowButton("next_item_button_", ":/pics/pics/arrow_next_24.png");
    nextButton_->setIconSize(QSize(16, 16));
    nextButton_->setShortcut(QKeySequence("Ctrl+S"));

    sceneryBar_ = new QListWidget;
    sceneryBar_->setObjectName("scenery_bar_");
    sceneryBar_->setMinimumSize(108, 130);
    sceneryBar_->setMaximumWidth(114);
    // Icon mode by default fills rows from left to right, wraps them and lets items be dragged.
    // The flow, wrapping and movement calls below turn it into one fixed column.
    sceneryBar_->setViewMode(QListView::IconMode);
    sceneryBar_->setIconSize(QSize(100, 100));
    sceneryBar_->setGridSize(QSize(123, 128));
    sceneryBar_->setFlow(QListView::TopToBottom);
    sceneryBar_->setWrapping(false);
    sceneryBar_->setMovement(QListView::Static);
    sceneryBar_->setResizeMode(QListView::Fixed);
    sceneryBar_->setSpacing(0);
    sceneryBar_->setUniformItemSizes(true);
    sceneryBar_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off, the column moves by flicking or with the current row. Scrolling
    // per pixel keeps a flick from jumping a whole item at a time.
    sceneryBar_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sceneryBar_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    sceneryBar_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    sceneryBar_->setTextElideMode(Qt::ElideMiddle);
    sceneryBar_->setDropIndicatorShown(false);
    stack->addWidget(prevButton_);
    stack->addWidget(sceneryBar_);
    stack->addWidget(nextButton_);
    column->setStyleSheet(columnStyle);
    page->addWidget(column);

    mapFrame_ = new QWidget;
    mapFrame_->setObjectName("map_frame_");
    auto* mapGrid = new QGridLayout(mapFrame_);
    mapGrid->setSpacing(0);
    mapGrid->setContentsMargins(0, 0, 0, 0);
    map_ = new MapGraphicsScene(mapFrame_);
    map_->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    // Without tracking, Qt sends the map mouse moves only while a button is held down.
    map_->setMouseTracking(true);
    mapGrid->addWidget(map_, 0, 0);
    page->addWidget(mapFrame_, 1);
    setStyleSheet("QWidget#LocationDialog { background-color: white; }");
}

// Reads the global setting here, so that the inline unitsChanged() in the header needs no include
// for it.
int LocationDialog::displayUnitsNow() { return displayUnits; }

// Sceneries appear root by root in the order of the path, and by name without regard to case
// within a root. Each one's terrain is loaded here, not just the first one's, because
// findSceneryAt() can only test areas that are loaded.
void LocationDialog::loadSceneries()
{
    airport_->loadTowplanes();
    std::string& sceneryPath = launcherOptions.scenery_path;
    if (sceneryPath.empty())
        sceneryPath = Btk::dataDir + "/scenery"; // kept, so the settings writer stores it
    // Empty parts are kept: "a;;b" gives three roots, the middle one being the working directory.
    const QStringList roots = QString::fromStdString(sceneryPath).split(';', Qt::KeepEmptyParts);
    for (const QString& root : roots) {
        logDebug() << "Scenery dir: " << root;
        const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        for (const QString& name : folders) {
            // An empty root is the working directory: its folders are named relative to it.
            const QString path = root.isEmpty() ? name : root + "/" + name;
            // Constructing the item with the list already appends it; deleting it after a failed
            // init() takes it out again, so no dead row stays behind.
            auto* scenery = new LocationSelect(sceneryBar_);
            if (!scenery->init(name, path)) {
                delete scenery;
                continue;
            }
            scenery->initTerrain();
            QCoreApplication::processEvents(); // the list grows visibly while sceneries load
            // Tested after processEvents(), since a click handled there may already have made a
            // scenery current, and that choice must stand.
            if (current_)
                continue;
            // Reached while no scenery is current, so normally for the first that loads. Its row
            // is looked up by folder name and selected like any other.
            for (int row = 0; row < sceneryBar_->count(); ++row) {
                LocationSelect* item = asScenery(sceneryBar_->item(row));
                if (item && item->name() == name) {
                    selectAndMakeCurrent(item);
                    break;
                }
            }
        }
    }
}

void LocationDialog::clearSceneryList()
{
    // The panels and the map point into the records the list is about to delete.
    current_ = nullptr;
    // These calls must come before clear(), which deletes the records. saveTasks() does nothing
    // once current_ is null, so a save through this page has to be made before this method is
    // called.
    airport_->setScenery(nullptr);
    map_->setScenery(nullptr);
    taskList_->loadTasks(nullptr);
    task_->clearTask();
    // Clearing would otherwise emit a selection change and run selectionChanged() while the rows
    // are going away.
    const QSignalBlocker blocker(sceneryBar_);
    sceneryBar_->clear();
}

// Returns false for an empty list and leaves the page as it is.
bool LocationDialog::selectFirstScenery()
{
    LocationSelect* first = asScenery(sceneryBar_->item(0));
    if (!first)
        return false;
    selectAndMakeCurrent(first);
    return true;
}

// Where the areas of two sceneries overlap, the higher row wins. A scenery without terrain is
// passed over.
LocationSelect* LocationDialog::findSceneryAt(double lat, double lon) const
{
    for (int row = 0; row < sceneryBar_->count(); ++row) {
        LocationSelect* scenery = asScenery(sceneryBar_->item(row));
        if (!scenery || !scenery->terrain())
            continue;
        for (const BtkRefPtr<GgTerrain>& area : scenery->terrain()->areas)
            if (area->covers(lat, lon))
                return scenery;
    }
    return nullptr;
}

// An unknown id leaves the task now shown in place.
void LocationDialog::setTaskById(int id)
{
    if (TaskListItem* item = taskList_->taskItemById(id))
        showTask(item);
}

void LocationDialog::clearTask()
{
    task_->clearTask();
    map_->setTask(nullptr);
}

void LocationDialog::saveTasks()
{
    // Tasks belong to a scenery, so without a current one there is nothing to save them against.
    if (current_)
        taskList_->saveTasks();
}

void LocationDialog::setMultiplayerMode(bool on)
{
    multiplayerMode_ = on;
    sceneryBar_->setEnabled(!on);
}

// Loads the scenery first, then moves the highlight with the list's signals blocked. Unblocked,
// setCurrentItem() would emit a selection change and lead back here through selectionChanged().
void LocationDialog::selectAndMakeCurrent(QListWidgetItem* item)
{
    selectScenery(item);
    const QSignalBlocker blocker(sceneryBar_);
    sceneryBar_->setCurrentItem(item);
}

// The selection can be empty, for instance when the highlight is removed; the current scenery then
// stays.
void LocationDialog::selectionChanged()
{
    const QList<QListWidgetItem*> selected = sceneryBar_->selectedItems();
    if (!selected.isEmpty())
        selectAndMakeCurrent(selected.first());
}

// Wraps at the end: with 3 rows, row 2 gives 3 and so goes to 0. With no current row, currentRow()
// is -1 and the first row is chosen. The selection signal from setCurrentRow() does the loading.
void LocationDialog::nextScenery()
{
    const int count = sceneryBar_->count();
    if (count == 0)
        return;
    const int row = sceneryBar_->currentRow() + 1;
    sceneryBar_->setCurrentRow(row >= count ? 0 : row);
}

// Wraps at the top: with 3 rows, row 0 gives -1 and so goes to 2. With no current row the result
// is -2, which also leads to the last.
void LocationDialog::prevScenery()
{
    const int count = sceneryBar_->count();
    if (count == 0)
        return;
    const int row = sceneryBar_->currentRow() - 1;
    sceneryBar_->setCurrentRow(row < 0 ? count - 1 : row);
}

// A path match ends the search at once, while a name match is only remembered until all rows have
// been tried. If two roots both hold a folder "Alps", the full path picks the right one and the
// bare name picks the higher row.
bool LocationDialog::selectScenery(QString sc_path)
{
    LocationSelect* byName = nullptr;
    for (int row = 0; row < sceneryBar_->count(); ++row) {
        LocationSelect* scenery = asScenery(sceneryBar_->item(row));
        if (!scenery)
            continue;
        if (scenery->path() == sc_path) {
            selectAndMakeCurrent(scenery);
            return true;
        }
        if (!byName && scenery->name() == sc_path)
            byName = scenery;
    }
    if (!byName)
        return false;
    selectAndMakeCurrent(byName);
    return true;
}

void LocationDialog::selectScenery(QListWidgetItem* item)
{
    // Saving comes before anything else because loadTasks() below replaces the list. It happens
    // even when the item turns out to be null or the current scenery again.
    if (current_)
        taskList_->saveTasks();
    LocationSelect* scenery = asScenery(item);
    if (!scenery)
        return;
    logDebug() << "selected " << scenery->name();
    // Does nothing if the terrain is already loaded, as it is for rows from loadSceneries().
    scenery->initTerrain();
    // Choosing the current scenery again keeps the aircraft position and the shown task.
    if (scenery == current_)
        return;
    current_ = scenery;
    airport_->setScenery(scenery);
    map_->setScenery(scenery);
    taskList_->loadTasks(scenery);
    task_->clearTask();
    // The waypoints come from the map, so this must follow map_->setScenery().
    waypointList_->setWaypoints(map_->waypoints().waypoints());

    // A new scenery starts airborne over its terrain's centre, heading north.
    const double lat = map_->centerLat(), lon = map_->centerLon();
    airport_->setLatitude(lat);
    airport_->setLongitude(lon);
    airport_->setHeading(0);
    map_->setAircraftPos(lat, lon, map_->aircraftHeading());
    map_->focusAircraft();
    // Emitted last, so that receivers find the map, panels and task list already on the new
    // scenery.
    emit sceneryChanged(scenery->terrain());
}

// A click moves the aircraft but keeps the heading set in the airfield panel. The start becomes
// airborne, as a clicked point is not tied to an airfield.
void LocationDialog::updateFromMap(QMouseEvent*, double lat, double lon)
{
    const double hdg = airport_->getHeading();
    map_->setAircraftPos(lat, lon, hdg);
    airport_->setLatitude(lat);
    airport_->setLongitude(lon);
    airport_->setAirborneStart();
}

void LocationDialog::showAirportDialog(bool shown) { airport_->setVisible(shown); }

void LocationDialog::showTaskDialog(bool shown) { task_->setVisible(shown); }

// A null item empties the map as well, so panel and map do not show different tasks.
void LocationDialog::showTask(TaskListItem* taskItem)
{
    task_->setTaskItem(taskItem);
    map_->setTask(taskItem ? taskItem->task() : nullptr);
}

// The map's pointer is the one answer to which task is shown; the page keeps no copy that could go
// stale.
Task* LocationDialog::currentTask() const { return map_->task(); }

void LocationDialog::showWaypointList() { waypointList_->show(); }

void LocationDialog::addFromWaypointList()
{
    if (const TurnPointItem* waypoint = waypointList_->selectedWaypoint())
        task_->addTP(waypoint->index, waypoint->name, waypoint->lat, waypoint->lon);
}

// Cancelling, or accepting with no task chosen, leaves the shown task alone.
void LocationDialog::showTaskList()
{
    if (LauncherPrompts::exec(*taskList_) != QDialog::Accepted)
        return;
    if (TaskListItem* item = taskList_->currentTaskItem())
        showTask(item);
}

void LocationDialog::newTask()
{
    TaskListItem* item = taskList_->newTask();
    if (!item)
        return;
    // The task must be in the panel and on the map before editing is switched on. If editing ends
    // with no point added, taskEditFinished() removes it again.
    showTask(item);
    task_->setEditMode(true);
}

// Switching off also ends adding and clears the active point, -1 meaning none. taskEditFinished()
// runs last because it may remove the task that the map has just been drawing.
void LocationDialog::setTaskEditMode(bool editMode)
{
    map_->setTaskEditMode(editMode);
    if (!editMode) {
        map_->setAdding(false);
        map_->setActivePoint(-1);
    }
    map_->update();
    if (!editMode)
        taskEditFinished();
}

void LocationDialog::taskEditFinished()
{
    TaskListItem* item = task_->taskItem();
    if (!item)
        return;
    // Unchecking the edit button comes back here once; the inner call drops the task, so
    // the outer one finds the panel empty and an item is dropped only once.
    task_->editFinished();
    // The panel is compared first: if the inner call has already removed the item, the test stops
    // there and the stale pointer is never followed. An item without a Task counts as empty.
    if (task_->taskItem() != item || (item->task() && !item->task()->points.empty()))
        return;
    // A task left without points at the end of editing is not kept.
    map_->setTaskEditMode(false);
    // Map and panel let go of the task before removeTaskItem() drops it, so neither is left
    // pointing at it.
    map_->setAdding(false);
    map_->setActivePoint(-1);
    map_->setTask(nullptr);
    map_->update();
    task_->clearTask();
    taskList_->removeTaskItem(item);
}

// A position from the airfield panel may lie outside the view, so the map is centred on it;
// updateFromMap() leaves the view alone because the user clicked inside it.
void LocationDialog::updateAircraftPos(double lat, double lon, double hdg)
{
    map_->setAircraftPos(lat, lon, hdg);
    map_->setCenter(lat, lon);
}

// Caps the panels at the height left under the tool bar: a map 646 pixels high with a bar of 40
// leaves 606. Runs on each resize of the map.
void LocationDialog::recalcLayout()
{
    const int h = map_->height() - menuBar_->height();
    qDebug() << "LocationDialog: " << h;
    task_->setMaximumHeight(h);
    airport_->setMaximumHeight(h);
}

// Passes the unit on to the two panels, which show their values in it.
void LocationDialog::unitsChanged(int units)
{
    logDebug() << "LocationDialog::unitsChanged()";
    task_->unitsChanged(units);
    airport_->unitsChanged(units);
}
