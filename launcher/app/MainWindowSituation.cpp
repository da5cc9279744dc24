// The main window's situation files: reading one into the pages, and writing the pages out
// as the flight file the simulator starts from or as the file of a hosted server.
#include "launcher/app/MainWindow.h"

#include "base/BtkLogger.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/analysis/LogBook.h"
#include "launcher/app/MultiplayerWidget.h"
#include "launcher/setup/AircraftDialog.h"
#include "launcher/setup/AircraftSelect.h"
#include "launcher/setup/Airport.h"
#include "launcher/setup/AirportDialog.h"
#include "launcher/setup/FlightsDialog.h"
#include "launcher/setup/LocationDialog.h"
#include "launcher/setup/LocationSelect.h"
#include "launcher/setup/Task.h"
#include "launcher/setup/TaskDialog.h"
#include "launcher/setup/TaskListDialog.h"
#include "launcher/setup/TaskListItem.h"
#include "launcher/setup/WeatherDialog.h"
#include "launcher/setup/WindLayerDialog.h"
#include "navdata/VntSituation.h"
#include "navdata/VntSituationWriter.h"
#include "ui_MainWindow.h"

namespace {

// A text the user or a data file gave, as one value of the file: the system's 8-bit
// encoding, with nothing that could end the line or a block.
std::string fileText(const QString& text)
{
    return VntSituationWriter::cleanText(text.toLocal8Bit().toStdString());
}

// "ddMMyyyy" and "hhmmss" from the weather page into the record's numbers.
void setDateAndTime(VntSituation& s, const QString& date, const QString& time)
{
    // Cuts at fixed positions, so the leading zeros are required: "24072025" gives 24, 7 and 2025,
    // and "093005" gives 9, 30 and 5. A part that is not a number becomes 0.
    s.day = date.mid(0, 2).toInt();
    s.month = date.mid(2, 2).toInt();
    s.year = date.mid(4).toInt();
    s.hour = time.mid(0, 2).toInt();
    s.minute = time.mid(2, 2).toInt();
    s.second = time.mid(4, 2).toInt();
}

// A situation names its scenery by the folder path the launcher writes or by the folder
// name a file written by hand gives ("demo").
bool namesScenery(const LocationSelect& scenery, const QString& terrainId)
{
    return scenery.path() == terrainId || scenery.name() == terrainId;
}

} // namespace

// The panel's own task comes before that of the item it shows. Null means that no task is shown,
// and both writers use this test to decide whether their file gets a task.
Task* MainWindow::shownTask() const
{
    if (!location_)
        return nullptr;
    const TaskDialog* panel = location_->taskDialog();
    if (Task* task = panel->getTask())
        return task;
    return panel->taskItem() ? panel->taskItem()->task() : nullptr;
}

// Fills what the flight file and the server file have in common; each caller then adds its own
// part. The location page must exist, which both writers check first. Although it mainly reads the
// pages, it can also refresh the weather page's generated wind layers.
void MainWindow::fillSharedSituation(VntSituation& s)
{
    const LocationSelect* scenery = location_->currentScenery();
    // The folder path is stored, which is one of the two forms namesScenery() accepts when the
    // file is loaded again.
    s.terrainId = scenery ? scenery->path().toLocal8Bit().toStdString() : std::string();
    setDateAndTime(s, weather_->getDate(), weather_->getTime());

    const AirportDialog* airfield = location_->airportDialog();
    // Reset first, so that without a chosen airfield the record holds an empty one instead of an
    // earlier one.
    s.airport = VntAirport();
    if (const Airport* airport = airfield->getAirport()) {
        s.airport.name = fileText(airport->name);
        s.airport.lat = airport->lat;
        s.airport.lon = airport->lon;
        s.airport.elev = airport->elev;
        s.airport.runway = fileText(airfield->getRunwayId());
    }

    s.wind_str = weather_->getWindStrength();
    s.wind_dir = weather_->getWindDirection();
    s.gen_layers = weather_->getGenLayers();
    s.max_num_thermals = weather_->getThermalActivity();
    // The page has no value of its own for sinks here; they follow as a quarter of the thermals,
    // so 20 thermals give 5 sinks.
    s.max_num_sink = s.max_num_thermals / 4;
    s.thermal_strength = weather_->getThermalStrength();
    s.thermal_radius = weather_->getThermalRadius();
    s.thermal_ceiling = weather_->getThermalCeiling();
    s.cumulus_prob = weather_->getCumulusProb();
    s.cumulus_base = weather_->getCloudBase();
    s.visibility = weather_->getVisibility();
    s.turbulence_strength = weather_->getTurbulence();
    // Generated layers follow the simple wind as it is now, whatever the list showed.
    if (s.gen_layers)
        weather_->updateSimpleWind();
    // The copy is made after the refresh above; taken earlier, it would hold the layers of the
    // previous wind.
    s.windLayers.clear();
    for (const WindLayerData& layer : weather_->windLayerDialog()->getWindLayers())
        s.windLayers.push_back({layer.altitude, layer.direction, layer.strength});

    const TaskDialog* taskPanel = location_->taskDialog();
    s.regatta_start = taskPanel->isRegattaStart();
    s.start_gate_altitude = taskPanel->getStartGateAltitude();
    s.start_gate_open_time = taskPanel->getStartGateOpenTime();
    s.task.clear();
    // Stays 0 with an empty point list when no task is shown.
    s.task_id = 0;
    if (const Task* task = shownTask()) {
        s.task_id = task->id;
        s.task = task->points;
    }
}

// Adds aircraft, pilot, start, multiplayer and traffic to the shared part. Both the aircraft and
// the location page must exist; writeSituation() checks that.
void MainWindow::fillFlightSituation(VntSituation& s)
{
    fillSharedSituation(s);
    const AircraftSelect* aircraft = aircraft_->currentAircraft();
    s.aircraftId = aircraft ? aircraft->id().toLocal8Bit().toStdString() : std::string();
    s.pilot_name = fileText(logBook_->pilotName());

    const AirportDialog* airfield = location_->airportDialog();
    const bool airborne = airfield->isAirborneStart();
    // The page works in km/h and the record in m/s: 108 becomes 30. applyStart() converts back
    // with the same factor. A start from the ground gets speed and altitude 0.
    s.speed = airborne ? airfield->getAirspeed() / 3.6 : 0.0;
    s.altitude = airborne ? airfield->getAltitude() : 0.0;
    // Sea level is used as reference only for an airborne start that asks for it; a ground start
    // is stored as 0 above ground.
    s.altitudeRef = airborne && airfield->isAltitudeMsl() ? VntSituation::MSL : VntSituation::AGL;
    s.yaw = airfield->getHeading();
    s.latitude = airfield->getLatitude();
    s.longitude = airfield->getLongitude();
    s.aerotow = airfield->isAerotow();
    s.towplaneId = fileText(airfield->getTowplane());
    s.selflaunch = airfield->isSelfLaunch();
    s.winchlaunch = airfield->isWinchLaunch();
    s.winch_cable_length = airfield->getRunwayLength();

    // This flag marks the flight as multiplayer. The server fields below are filled in either way,
    // so host, nickname and port are still there when a single-player file is loaded again.
    s.multiplayer = multiplayerMode;
    s.mp_server = fileText(multiplayer_->hostname());
    s.mp_nick = fileText(multiplayer_->nickname());
    s.mp_port = multiplayer_->port();
    s.mp_player_id = mpPlayerId;

    s.flights.clear();
    for (const VntFlightEntry& entry : flights_->flights())
        s.flights.push_back(entry);
}

// Returns true only when the file is in place, and fly() starts the simulator only then.
bool MainWindow::writeSituation(const QString& path)
{
    if (!aircraft_ || !location_)
        return false;
    VntSituation situation;
    fillFlightSituation(situation);
    // The writer refuses before it touches the file, and renames a finished temporary file
    // over it: a failed save keeps what was there.
    if (!VntSituationWriter::writeFlightFile(situation, path.toLocal8Bit().toStdString(), mpConnected,
                                             shownTask() != nullptr))
        return false;
    // Saved along with the situation because its task_id refers to an entry of this list. A failed
    // write returns earlier and leaves the stored list alone.
    location_->taskListDialog()->saveTasks();
    return true;
}

// Needs no aircraft, since a server file describes only the shared conditions and the server
// itself. Server name and address are written as UTF-8, unlike the texts that go through
// fileText().
bool MainWindow::writeServerSituation(const QString& path)
{
    if (!location_)
        return false;
    VntSituation situation;
    fillSharedSituation(situation);
    situation.mp_server_name = VntSituationWriter::cleanText(multiplayer_->serverName().toUtf8().toStdString());
    situation.mp_server_address =
        VntSituationWriter::cleanText(multiplayer_->serverAddress().toUtf8().toStdString());
    situation.mp_server_port = multiplayer_->serverPort();
    situation.mp_server_flags = multiplayer_->serverFlags();
    situation.mp_max_players = multiplayer_->maxPlayers();
    // A task goes into the server file only if the user asked for one and one is shown; either
    // alone is not enough.
    const bool withTask = multiplayer_->useTask() && shownTask() != nullptr;
    if (!VntSituationWriter::writeServerFile(situation, path.toLocal8Bit().toStdString(), withTask))
        return false;
    location_->taskListDialog()->saveTasks();
    return true;
}

bool MainWindow::loadSituation(const QString& path)
{
    logInfo() << "MainWindow::loadSituation(" << path << ")";
    // The file is read completely into a local record before any page is touched, so a failed read
    // leaves the pages as they were.
    VntSituation situation;
    if (!situation.read(path.toLocal8Bit().toStdString())) {
        logError() << "Couldn't load situation file \"" << path << "\"!";
        return false;
    }
    return applySituation(situation);
}

void MainWindow::applyTask(const VntSituation& s)
{
    // The task the file carries is the one flown; its id only finds it in the scenery's list.
    if (!s.task.empty()) {
        if (const Task* task = location_->taskListDialog()->findOrAddTask(s.task))
            location_->setTaskById(task->id);
        return;
    }
    // Reached only when the file carries no points of its own. The id is used only if the list
    // knows it; a negative one is not even looked up.
    if (s.task_id >= 0 && location_->taskListDialog()->taskItemById(s.task_id)) {
        location_->setTaskById(s.task_id);
        return;
    }
    location_->clearTask(); // a file without a task flies none, whatever was shown before
}

// Moves a record into the pages in a fixed order: aircraft and scenery first, because tasks and
// airfields depend on the scenery, and the start last. It fails only when a page is missing or no
// aircraft can be selected; a missing scenery is just logged.
bool MainWindow::applySituation(const VntSituation& s)
{
    if (!aircraft_ || !location_)
        return false;
    const QString aircraftId = QString::fromLocal8Bit(s.aircraftId.c_str());
    // The first aircraft is tried only when the file's own cannot be selected, so a file naming an
    // unknown aircraft still loads with another one.
    if (!aircraft_->selectAircraft(aircraftId) && !aircraft_->selectFirstAircraft()) {
        LauncherPrompts::warning(this, tr("error"), tr("Couldn't find any aircraft. Check installation!"));
        return false;
    }

    // Starts out with the file's position and names; they are replaced below if a different
    // scenery had to be selected.
    double startLat = s.latitude, startLon = s.longitude;
    QString airfieldName = QString::fromLocal8Bit(s.airport.name.c_str());
    QString runwayId = QString::fromLocal8Bit(s.airport.runway.c_str());

    const QString terrainId = QString::fromLocal8Bit(s.terrainId.c_str());
    if (!location_->selectScenery(terrainId) && !location_->selectFirstScenery())
        logWarning() << "applySituation: Couldn't find any sceneries";
    AirportDialog* airfield = location_->airportDialog();
    // True only when the fallback picked a scenery that matches the file neither by path nor by
    // name. With no scenery at all, the file's values are kept.
    if (const LocationSelect* scenery = location_->currentScenery(); scenery && !namesScenery(*scenery, terrainId)) {
        // Another scenery than the file's: its own airfield and position.
        startLat = airfield->getLatitude();
        startLon = airfield->getLongitude();
        if (const Airport* airport = airfield->getAirport()) {
            airfieldName = airport->name;
            const QString runway = airfield->getRunwayId();
            if (!runway.isEmpty())
                runwayId = runway;
        }
    }

    weather_->setDate(s.day, s.month, s.year);
    weather_->setTime(s.hour, s.minute, s.second);

    TaskDialog* taskPanel = location_->taskDialog();
    taskPanel->setRegattaStart(s.regatta_start);
    if (s.regatta_start)
        taskPanel->setOpenStart(false);
    taskPanel->setStartGateAltitude(s.start_gate_altitude);
    taskPanel->setStartGateTime(s.start_gate_open_time);

    if (s.multiplayer) {
        ui_->resumeButton->setEnabled(false);
        ui_->resumeButton->setToolTip(tr("Cannot resume a multiplayer flight"));
    }
    multiplayer_->setHostname(QString::fromLocal8Bit(s.mp_server.c_str()));
    multiplayer_->setNickname(QString::fromLocal8Bit(s.mp_nick.c_str()));
    multiplayer_->setPort(s.mp_port);

    applyTask(s);
    logDebug() << "task_id = " << s.task_id;

    // The file's traffic is the flight's traffic: the previous file's AI and replays go.
    flights_->removeAll();
    for (const VntFlightEntry& entry : s.flights)
        flights_->addFlight(entry);

    logDebug() << "Loading weather";
    WindLayerDialog* layers = weather_->windLayerDialog();
    // Emptied before the file's layers are added further down, so none from the previous situation
    // remain.
    layers->clearWindLayers();
    weather_->setThermalStrength(s.thermal_strength);
    weather_->setThermalRadius(s.thermal_radius);
    weather_->setThermalCeiling(s.thermal_ceiling);
    weather_->setThermalActivity(s.max_num_thermals);
    weather_->setCumulusProb(s.cumulus_prob);
    weather_->setCloudBase(s.cumulus_base);
    weather_->setVisibility(s.visibility);
    weather_->setTurbulence(s.turbulence_strength);
    for (const VntSituationWindLayer& layer : s.windLayers)
        layers->addWindLayer({layer.altitude, layer.direction, layer.strength});
    weather_->setWindStrength(s.wind_str);
    weather_->setWindDirection(s.wind_dir);
    // Comes after wind strength and direction are set, because the refresh that follows builds
    // generated layers from the simple wind. Done earlier, they would show the previous wind.
    weather_->setGenLayers(s.gen_layers);
    if (s.gen_layers)
        weather_->updateSimpleWind();

    // The file's own position, or that of the replacement scenery, is handed over separately from
    // the record, so applyStart() does not have to know which one applies.
    applyStart(s, airfieldName, runwayId, startLat, startLon);
    // Loading a file does not log in anywhere, so even a file of a multiplayer flight leaves the
    // window in single-player mode until connectMP() succeeds.
    multiplayerMode = false;
    return true;
}

// Sets the launch method, then airfield and runway, and the free position last. Names and position
// must come from the parameters, since applySituation() may have replaced those in the record.
void MainWindow::applyStart(const VntSituation& s, const QString& airfieldName, const QString& runwayId,
                            double startLat, double startLon)
{
    AirportDialog* airfield = location_->airportDialog();
    if (s.aerotow)
        airfield->setAerotow();
    if (s.winchlaunch)
        airfield->setWinchLaunch();
    if (s.selflaunch)
        airfield->setSelfLaunch();
    // An empty id keeps the tow plane chosen on the page.
    if (!s.towplaneId.empty())
        airfield->setTowplane(QString::fromLocal8Bit(s.towplaneId.c_str()));

    // The runway is selected after its airfield and only together with one; a file without an
    // airfield name leaves both as they are.
    if (!airfieldName.isEmpty()) {
        airfield->selectAirport(airfieldName);
        if (!runwayId.isEmpty())
            airfield->selectRWY(runwayId);
    }

    // An airborne start has no flag of its own in this test: it is what remains when none of the
    // three launch methods is set. The values are set after the airfield has been selected, so
    // they stand whatever that selection put on the page.
    if (!s.aerotow && !s.selflaunch && !s.winchlaunch) {
        airfield->setAirborneStart();
        airfield->setLatitude(startLat);
        airfield->setLongitude(startLon);
        // Back from m/s to the km/h of the page: 30 becomes 108, the reverse of
        // fillFlightSituation().
        airfield->setAirspeed(s.speed * 3.6);
        airfield->setAltitude(s.altitude);
        airfield->setAltitudeMsl(s.altitudeRef == VntSituation::MSL);
        airfield->setHeading(s.yaw);
        logDebug() << "init pos";
    }
}
