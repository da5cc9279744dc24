/*
 * Shows a recorded flight as a track on a map and as an altitude plot, and works out its times and
 * task results. loadIGC() must succeed first: it checks the file, stores the flight and hands it
 * to showTrack(), which feeds both views. The two analysis methods then read the stored flight,
 * and analyzeTask() also needs a task, from loadDeclaredTask() or setTask(). Their results are
 * kept in members, while the return value tells whether something was found.
 */
#include "launcher/analysis/AnalysisDialog.h"

#include "base/BtkLogger.h"
#include "launcher/analysis/FlightAnalysis.h"
#include "launcher/analysis/PlotWidget.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/setup/LocationDialog.h"
#include "launcher/setup/MapGraphicsScene.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The names after # are object names given in buildForm(); renaming a widget there drops its rule
// without any error.
const char* const pageStyle =
    "QWidget#AnalysisDialog { background-color: #333; }"
    "QWidget { color: white; font-family: \"Roboto\"; font-weight: 500; font-size: 12px; }"
    "QGroupBox { background-color: black; border-radius: 10px;"
    " font-family: \"Liberation Sans Narrow\"; font-size: 20px; }"
    "QPushButton { color: #cccccc; background-color: #333; border-radius: 4px; padding: 4px; }"
    "QPushButton:checked { color: white; background-color: #0078bd; }"
    "QStackedWidget, QWidget#map_page_ { background-color: black; }"
    "QWidget#plot_page_ { background-color: transparent; }";

// The button must be checkable for the :checked colour to mark the page in view.
QPushButton* pageButton(const char* name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setMinimumWidth(90);
    button->setCheckable(true);
    return button;
}

QPushButton* zoomButton(const char* name, const char* icon, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon(icon));
    return button;
}

} // namespace

// The order matters: buildForm() makes the frame and the buttons, the map is then placed in the
// frame, and only then can the zoom buttons be connected to it. The location page may be null, in
// which case loadIGC() finds no scenery.
AnalysisDialog::AnalysisDialog(LocationDialog* locationPage, QWidget* parent) : QWidget(parent), location_(locationPage)
{
    buildForm();
    // Found by its object name, which must match the one set in buildForm().
    QWidget* frame = findChild<QWidget*>("map_frame_");
    map_ = new MapGraphicsScene(frame);
    map_->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    map_->setMouseTracking(true);
    auto* grid = new QGridLayout(frame);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(map_, 0, 0);

    connect(mapButton_, &QPushButton::clicked, this, &AnalysisDialog::selectMapPage);
    connect(plotButton_, &QPushButton::clicked, this, &AnalysisDialog::selectPlotPage);
    connect(zoomInButton_, &QPushButton::clicked, map_, &MapGraphicsScene::zoomIn);
    connect(zoomOutButton_, &QPushButton::clicked, map_, &MapGraphicsScene::zoomOut);
    // Sets the page and both buttons together, replacing the plot page that buildForm() leaves in
    // front.
    selectMapPage();
}

AnalysisDialog::~AnalysisDialog() = default;

void AnalysisDialog::buildForm()
{
    setObjectName("AnalysisDialog");
    setWindowTitle("Form");
    resize(582, 487);
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(pageStyle);
    auto* layout = new QGridLayout(this);

    auto* buttons = new QGroupBox(this);
    buttons->setObjectName("groupBox");
    auto* buttonRow = new QHBoxLayout(buttons);
    mapButton_ = pageButton("map_button_", tr("Map"), buttons);
    mapButton_->setChecked(true);
    plotButton_ = pageButton("plot_button_", tr("Barogram"), buttons);
    buttonRow->addWidget(mapButton_);
    buttonRow->addWidget(plotButton_);
    buttonRow->addSpacerItem(new QSpacerItem(351, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(buttons, 0, 0);

    auto* pages = new QGroupBox(this);
    pages->setObjectName("groupBox_2");
    auto* pagesLayout = new QGridLayout(pages);
    stack_ = new QStackedWidget(pages);
    stack_->setObjectName("stack_");
    pagesLayout->addWidget(stack_, 0, 0);
    layout->addWidget(pages, 1, 0);

    mapPage_ = new QWidget();
    mapPage_->setObjectName("map_page_");
    auto* mapLayout = new QGridLayout(mapPage_);
    auto* zoomColumn = new QVBoxLayout();
    zoomInButton_ = zoomButton("zoom_in_button_", ":/images/zoom_in_24.png", mapPage_);
    zoomOutButton_ = zoomButton("zoom_out_button_", ":/images/zoom_out_24.png", mapPage_);
    zoomColumn->addWidget(zoomInButton_);
    zoomColumn->addWidget(zoomOutButton_);
    zoomColumn->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    mapLayout->addLayout(zoomColumn, 0, 0);
    auto* frame = new QWidget(mapPage_);
    frame->setObjectName("map_frame_");
    frame->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    mapLayout->addWidget(frame, 0, 1);
    stack_->addWidget(mapPage_);

    plotPage_ = new QWidget();
    plotPage_->setObjectName("plot_page_");
    auto* plotLayout = new QGridLayout(plotPage_);
    plotLayout->setContentsMargins(0, 0, 0, 0);
    plot_ = new PlotWidget(plotPage_);
    plot_->setObjectName("plot_w_");
    plotLayout->addWidget(plot_, 0, 0);
    stack_->addWidget(plotPage_);
    stack_->setCurrentIndex(1);
}

// A click toggles a checkable button by itself, so clicking the page already in view would uncheck
// its button. Setting both states here puts that right and keeps exactly one button checked.
void AnalysisDialog::selectMapPage()
{
    stack_->setCurrentWidget(mapPage_);
    mapButton_->setChecked(true);
    plotButton_->setChecked(false);
}

void AnalysisDialog::selectPlotPage()
{
    stack_->setCurrentWidget(plotPage_);
    plotButton_->setChecked(true);
    mapButton_->setChecked(false);
}

// Every test comes before the first change to the map or to igc_, so each false return leaves the
// earlier flight on show and ready for analysis.
bool AnalysisDialog::loadIGC(const QString& path)
{
    // Read aside, so that a file that does not show keeps the page's flight whole.
    IGCLib igc;
    if (!igc.readFile(path.toUtf8().toStdString())) {
        // The message is marked up as HTML, so the reader's error text is escaped to keep its own
        // angle brackets from being taken as tags.
        LauncherPrompts::warning(this, tr("error"),
                                 tr("Couldn't load IGC file <tt>") + path + tr("</tt>!") + "<br>" +
                                     QString::fromStdString(igc.readError()).toHtmlEscaped());
        return false;
    }
    const size_t n = igc.fixes.size();
    if (n < 2) {
        // Say so: a file that shows nothing must not look like a flight that did.
        LauncherPrompts::warning(this, tr("error"),
                                 tr("Couldn't load IGC file <tt>") + path + tr("</tt>!") + "<br>" +
                                     tr("Fixes in it: %1; a flight needs two or more.").arg(int(n)));
        return false;
    }
    // This one fix decides the scenery for the whole flight: with 5 fixes it is the one at index
    // 2.
    const IgcFix& middle = igc.fixes[n / 2];
    logDebug() << "#fixes = " << n;
    logDebug() << "fix: " << middle.latitude() << ", " << middle.longitude();
    LocationSelect* scenery = location_ ? location_->findSceneryAt(middle.latitude(), middle.longitude()) : nullptr;
    if (!scenery) {
        logDebug() << "Couldn't find maps for IGC file: " << path;
        LauncherPrompts::warning(this, tr("error"), tr("Couldn't find maps for IGC file:\n") + path + "!\n");
        return false;
    }
    map_->setTask(nullptr);
    // showTrack() only appends its track, so the earlier flight's must go first.
    map_->tracks().clear();
    map_->setScenery(scenery);
    // From here on the local igc is moved from; use igc_.
    igc_ = std::move(igc);
    showTrack(igc_);
    return true;
}

// Makes one pass over the fixes, gathering the bounds, the map track and the plot's lists, whose
// entries match by index. The flight must have fixes, since the first and last times are read at
// the end; loadIGC() ensures at least two.
void AnalysisDialog::showTrack(IGCLib& igc)
{
    // The starting bounds lie outside any latitude or longitude, so the first fix replaces all
    // four.
    double minLat = 9999, maxLat = -9999, minLon = 9999, maxLon = -9999;
    double lowest = 9999;
    maxAltitude_ = -99999;
    MapTrack track;
    track.lineWidth = 1.0f;
    const std::vector<double> times = FlightAnalysis::fixTimes(igc.fixes);
    std::vector<double> altitudes;
    std::vector<QColor> colours;
    for (size_t i = 0; i < igc.fixes.size(); ++i) {
        const IgcFix& fix = igc.fixes[i];
        const double lat = fix.latitude(), lon = fix.longitude();
        minLat = std::min(minLat, lat);
        maxLat = std::max(maxLat, lat);
        minLon = std::min(minLon, lon);
        maxLon = std::max(maxLon, lon);
        // One test colours both views, red above 100, so a stretch with the engine running looks
        // alike on the map and in the plot.
        const bool engine = fix.enl > 100;
        // Longitude comes first here, as x, while zoomToArea() takes latitude first.
        track.points.push_back({lon, lat});
        track.colors.push_back(engine ? std::array<float, 4>{1, 0, 0, 1} : std::array<float, 4>{0, 1, 0, 1});
        // Pressure altitude, or the GNSS altitude where the recorder has no barometer.
        const double altitude = igc.getAltitude(i);
        altitudes.push_back(altitude);
        // A light blue: the plot's ground is dark grey.
        colours.push_back(engine ? QColor(255, 0, 0, 255) : QColor(90, 180, 255, 255));
        maxAltitude_ = std::max(maxAltitude_, altitude);
        lowest = std::min(lowest, altitude);
    }
    logDebug() << "zoom box: " << minLat << ", " << minLon << ", " << maxLat << ", " << maxLon;
    map_->zoomToArea(minLat, minLon, maxLat, maxLon);
    map_->tracks().push_back(std::move(track));
    map_->update();
    logDebug() << "Transform: x: " << times.front() << ", " << times.back() << " y: 0.0, " << maxAltitude_;
    plot_->setData(times, altitudes, colours);
    // A margin of 100 keeps the curve off the edges: altitudes from 300 to 1500 give a plot from
    // 200 to 1600.
    plot_->setTransform(times.front(), times.back(), lowest - 100, maxAltitude_ + 100);
}

// Chooses between two ways of finding the flight. Any one sign is enough for the foot-launched
// one: the glider type, the competition class or, if neither names one, the speeds flown. The
// flight and engine times are stored even when the result is false, so callers must look at the
// result first.
bool AnalysisDialog::analyzeFlight()
{
    logDebug() << "analyzeFlight()";
    if (igc_.fixes.size() < 2)
        return false;
    FlightAnalysis::FlightTimes times;
    bool found = false;
    if (FlightAnalysis::namesFootLaunchedGlider(igc_.gliderType) ||
        FlightAnalysis::namesFootLaunchedGlider(igc_.competitionClass) ||
        FlightAnalysis::hasFootLaunchedSpeeds(igc_.fixes)) {
        logDebug() << "analyzeFlight(): foot-launched glider";
        std::vector<double> altitudes;
        // One altitude for each fix, in the same order, from the same source as the plot.
        for (size_t i = 0; i < igc_.fixes.size(); ++i)
            altitudes.push_back(igc_.getAltitude(i));
        found = FlightAnalysis::analyzeFootLaunchedFlight(igc_.fixes, altitudes, times);
    } else {
        found = FlightAnalysis::analyzeFlight(igc_.fixes, times);
    }
    flightTime_ = times.flightTime;
    engineTime_ = times.engineTime;
    // A negative index means that no takeoff or landing was found. The factor 3.6 turns m/s into
    // km/h for the log: 10 becomes 36.
    if (times.takeoff >= 0) {
        const IgcFix* f = igc_.fixes.data();
        logDebug() << "Start idx = " << times.takeoff
                   << " (speed = " << FlightAnalysis::legSpeed(f[times.takeoff - 1], f[times.takeoff]) * 3.6 << ")";
        if (times.landing >= 0)
            logDebug() << "End idx = " << times.landing
                       << " (speed = " << FlightAnalysis::legSpeed(f[times.landing - 1], f[times.landing]) * 3.6
                       << ")";
    }
    return found;
}

// Distance and speed change only on success; after a false return they still hold the earlier
// values.
bool AnalysisDialog::analyzeTask()
{
    logDebug() << "analyzeTask()";
    if (!task_)
        return false;
    FlightAnalysis::TaskResult result;
    if (!FlightAnalysis::analyzeTask(igc_.fixes, task_->points, result))
        return false;
    taskDistance_ = result.distance;
    taskSpeed_ = result.speed;
    return true;
}

// Turns the declaration in the flight file into a task and shows it. Without a declaration the map
// is redrawn with no task and the result is false.
bool AnalysisDialog::loadDeclaredTask()
{
    map_->setTask(nullptr);
    if (!igc_.hasTask) {
        map_->update();
        return false;
    }
    // Gathers the points in flying order, so two turnpoints give four points: start, both
    // turnpoints, finish. The pointers lead into igc_, which must not change until they are copied
    // below.
    std::vector<const IgcPoint*> declared{&igc_.task.start};
    for (const IgcPoint& point : igc_.task.turnpoints)
        declared.push_back(&point);
    declared.push_back(&igc_.task.finish);
    std::vector<VntTaskPoint> points;
    for (const IgcPoint* point : declared) {
        VntTaskPoint p;
        p.lat = point->latitude();
        p.lon = point->longitude();
        p.name = point->name;
        points.push_back(p);
    }
    BtkRefPtr<Task> task(new Task(points, -1));
    // The angles are worked out once all points are in place and before the map gets the task to
    // draw.
    task->calcSectorAngles();
    setTask(task.get());
    return true;
}

// Gives the map and analyzeTask() the same task. Null takes it off the map and makes analyzeTask()
// return false.
void AnalysisDialog::setTask(Task* task)
{
    map_->setTask(task);
    map_->update();
    task_ = task;
}
