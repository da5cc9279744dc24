/*
 * Takes the server from command line to exit and keeps its clock. Start-up reads the options, the
 * situation, the terrain and then opens the ENet host, each step using what the one before it set;
 * after that the main loop alternates two-second housekeeping with ticks. A tick advances the time
 * of day, counts down the periodic jobs and ends by servicing the network. Ticks can nest, because
 * a terrain query runs one itself, so the player table and the clock may change across such a
 * call. A shutdown, whether from the kill file or a signal, goes through one countdown that the
 * tick checks.
 */
#include "server/VntServer.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkCalendar.h"
#include "base/BtkQuitSignals.h"
#include "base/BtkFileUtils.h"
#include "base/BtkGeodesy.h"
#include "base/BtkLogger.h"
#include "base/BtkTimer.h"
#include "engine/GngScene.h"
#include "net/protocol/VntNet.h"
#include "base/VntRadioChannel.h"
#include "server/VntSrvInput.h"
#include "server/VntSrvTerrainSurface.h"
#include "server/VntSrvTextFile.h"
#include "server/VntUpdateThread.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTerrainQuery.h"
#include "terrain/GgTinTile.h"

#include <enet/enet.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

// Caps the ENet connections as well as the player slots, so a connection that has not logged in
// also takes up one of the 32 places.
constexpr int maxSlots = 32;

// The default tick clock. Being steady, it does not jump when the system's date or time is set,
// which would otherwise stretch or reverse a tick's dt.
double steadyMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The base name of the situation file: after the last "/" (else "\\"), before the last "."
// unless that dot is the first character.
std::string baseName(const std::string& file)
{
    size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        slash = file.rfind('\\');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    // Only the last extension goes: "sub/race.v2.stn" gives "race.v2", while ".stn" keeps its
    // whole name.
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot != 0)
        name.erase(dot);
    return name;
}

constexpr long maxShutdownMinutes = 1440; // a day

// Leading blanks, sign and digits; no digits, or a count outside a day, is 0 (at once):
// a large negative count would otherwise pass the "no shutdown pending" mark and switch
// the kill file off for good.
int shutdownMinutes(const std::string& line)
{
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise turn a good count into 0.
    errno = 0;
    const long minutes = std::strtol(line.c_str(), nullptr, 10);
    if (errno != 0 || minutes < 0 || minutes > maxShutdownMinutes)
        return 0;
    return int(minutes);
}

} // namespace

std::string VntNet::ipToString(uint32_t address)
{
    // ENet keeps addresses in network byte order, so reading the bytes as they lie in memory
    // prints the first octet first on any machine. The longest text, 15 characters, fits with its
    // terminator.
    const auto* b = reinterpret_cast<const uint8_t*>(&address);
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    return text;
}

VntServer::VntServer()
    : tickClock(steadyMs), exitProcess([](int code) { std::exit(code); }), console(std::make_unique<VntSrvConsole>())
{
    // ENet has to be initialised before any host or socket is made; the matching call is the last
    // one in the destructor.
    if (enet_initialize() != 0) {
        std::cerr << "An error occurred while initializing ENet.\n";
        std::abort();
    }
    scene = std::make_unique<GngScene>();
}

VntServer::~VntServer()
{
    updateThread.reset();
    for (VntSrvPlayer*& slot : players) {
        delete slot;
        slot = nullptr;
    }
    for (VntSrvPlayer* record : retired)
        delete record;
    if (host)
        enet_host_destroy(host);
    closeScanSocket();
    thermalGrid.areas.clear();
    // The surface was built on the plain terrain pointer, so it goes before the reference that
    // holds the terrain is dropped.
    surface.reset();
    terrain = nullptr;
    enet_deinitialize();
}

std::string VntServer::serversFile(const std::string& name) const { return Btk::userDir + "/servers/" + name; }

// Parsing ends quietly at the first argument without a leading "-"; an unknown option makes
// start-up fail. Options are mostly found by substring anywhere in the argument, so the order of
// the tests counts: "-stn=my-lan.stn" is taken as a situation file because "-stn=" is tried before
// "-lan".
bool VntServer::readCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.empty() || arg[0] != '-')
            break;
        const size_t eq = arg.find('=');
        const std::string value = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
        auto has = [&](const char* option) { return arg.find(option) != std::string::npos; };
        // Accepted so that they do not count as unknown, but nothing is done with them here.
        if (has("-datadir=") || has("-userdir=") || has("-nice="))
            continue;
        if (has("-stn="))
            situationFile = value;
        else if (has("-log="))
            logPath = value;
        else if (has("-web=")) {
            webAddress = value;
            webFeed = !value.empty();
        } else if (has("-web_interval=")) {
            // A value that is not a number gives 0: the feed is then tried on every tick.
            char* end = nullptr;
            const double seconds = std::strtod(value.c_str(), &end);
            // The whole value must be used up: "5s" stops at the "s" and is refused, as are an
            // infinity and a NaN.
            const bool number = !value.empty() && end && *end == 0 && std::isfinite(seconds);
            webInterval = number ? float(seconds) : 0.0f;
            if (!number)
                badWebInterval = "-web_interval=" + value;
        }
        else if (has("-scan_port="))
            scanPort = std::atoi(value.c_str());
        else if (has("-lan"))
            lanAnswers = true;
        else if (arg == "-private")
            privateServer = true;
        else if (arg.size() > 1 && arg[1] == 'd')
            continue;
        else {
            std::cerr << "unknown option: " << arg << "\n";
            return false;
        }
    }
    return true;
}

// A missing or refused file is logged and leaves the message empty; start-up goes on either way.
void VntServer::readMotd()
{
    if (situation.mp_server_message_file.empty())
        return;
    const std::string path = serversFile(situation.mp_server_message_file);
    VntSrvTextFile file;
    std::string refusal;
    if (!file.open(serversFile(""), situation.mp_server_message_file, refusal)) {
        logError() << "Couldn't open MOTD file: " << path << " (" << refusal << ")";
        return;
    }
    std::string line;
    bool tooLong = false;
    while (!tooLong && file.readLine(line, tooLong)) {
        // The 1 counts the newline added below. A line that would pass the limit is left out whole
        // rather than split.
        if (motd.size() + line.size() + 1 > VntSrvInput::maxMotdBytes) {
            logWarning() << "MOTD file " << path << " cut after " << motd.size() << " bytes";
            return;
        }
        motd += line + "\n";
    }
    if (file.truncated())
        logWarning() << "MOTD file " << path << " cut after " << VntSrvTextFile::maxBytes << " bytes read";
}

// False at the first step that fails, with what was already set up left for the destructor. The
// log opens only after the options are read, since "-log=" may name it.
bool VntServer::startup(int argc, char** argv)
{
    if (!readCommandLine(argc, argv))
        return false;
    if (logPath.empty())
        logPath = serversFile("vtserver.log");
    if (!BtkLogger::instance().open(logPath.c_str(), LOG_DEBUG, false))
        std::cerr << "Couldn't open log file!\n";
    if (!badWebInterval.empty())
        logWarning() << badWebInterval << " is not a number of seconds: using 0 s";
    logPrintf(LOG_INFO, "Starting Ventora server %s (%s), protocol V%d.%02d", "Ventora Server v1.20.5", "Linux",
              VntNet::VERSION_MAJOR, VntNet::VERSION_MINOR);
    serverName = baseName(situationFile);
    logPrintf(LOG_INFO, "server name: %s", serverName.c_str());
    // A kill file left from an earlier run would make the first poll shut the new server down.
    std::remove(serversFile(serverName + ".kill").c_str());

    logPrintf(LOG_INFO, "situation file: %s", situationFile.c_str());
    const std::string situationPath = serversFile(situationFile);
    if (!situation.read(situationPath)) {
        logPrintf(LOG_FATAL, "Couldn't open situation file: %s", situationPath.c_str());
        return false;
    }
    // Seconds since midnight: 12:30:15 gives 45015.
    curr_time = float(situation.hour * 3600 + situation.minute * 60 + situation.second);
    logPrintf(LOG_INFO, "Simulation time: %02d:%02d:%02d", situation.hour, situation.minute, situation.second);
    readMotd();

    if (!initTerrain(situation.terrainId)) {
        std::cerr << "Init terrain model: " << situation.terrainId << " failed!\n";
        return false;
    }
    logPrintf(LOG_INFO, "scenery: %s (%s)", situation.terrainId.c_str(), sceneryName.c_str());
    planThermalGrid();
    // Without "-lan" nobody is answered: no socket listens for scans at all.
    if (lanAnswers)
        openScanSocket();

    ENetAddress address;
    address.host = listenHost();
    address.port = uint16_t(situation.mp_server_port);
    host = enet_host_create(&address, maxSlots, VntNet::CHANNEL_COUNT, 0, 0);
    if (!host) {
        std::cerr << "An error occurred while trying to create an ENet server host.\n";
        logError() << "An error occurred while trying to create an ENet server host.";
        return false;
    }
    host->maximumPacketSize = VntSrvInput::maxPacketBytes;
    // The inbox and the links have one entry for each ENet peer record, so they can be sized only
    // once the host exists.
    inbox.resize(host->peerCount);
    links.assign(host->peerCount, Link());
    defaultRadioChannel = VntRadioChannel::fromMHz(situation.mp_comm_frq);
    // A situation asking for 40 players gets 32 slots, and a negative number gets none. The table
    // keeps this size, and a null entry is a free slot.
    players.assign(size_t(std::clamp(situation.mp_max_players, 0, maxSlots)), nullptr);
    setUpWebFeed();
    startTime = Btk::currentTimeMs(); // the main loop starts it again
    return true;
}

// The id is a folder name under the data directory, or a full path if it has a drive letter or a
// leading slash; "D:/maps/alps" is then shown as "alps". Block folders are loaded when there are
// any, else the folder's single terrain. False when neither loads.
bool VntServer::initTerrain(const std::string& sceneryId)
{
    std::string folder = Btk::dataDir + "/scenery/" + sceneryId;
    sceneryName = sceneryId;
    if ((sceneryId.size() > 1 && sceneryId[1] == ':') || (!sceneryId.empty() && (sceneryId[0] == '\\' || sceneryId[0] == '/'))) {
        folder = sceneryId;
        sceneryName = sceneryId.substr(sceneryId.find_last_of("\\/") + 1);
    }
    ++scene->frameNumber;
    GgTerrain::setGeometryOnly();
    terrain = new GgTerrainGroup(nullptr);

    bool loaded = false;
    std::vector<std::string> entries;
    Btk::listDirectory(folder, "BLK", entries);
    // Makes the loading order independent of the order in which the file system lists the folders.
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries) {
        int lat = 0, lon = 0, level = 0;
        char ns = 0, ew = 0;
        // All five fields must be read: "BLK047N011E02" gives latitude 47, longitude 11 and level
        // 2. South and west are then turned negative.
        if (std::sscanf(entry.c_str(), "BLK%03d%c%03d%c%02d", &lat, &ns, &lon, &ew, &level) != 5)
            continue;
        if (ns == 'S')
            lat = -lat;
        if (ew == 'W')
            lon = -lon;
        const std::string path = folder + "/" + entry + "/terrain";
        logPrintf(LOG_DEBUG, "Add terrain %s", path.c_str());
        // The call stands left of the "||" so that it runs for each block; the other way round,
        // the first success would skip the remaining ones.
        loaded = terrain->addTerrain(path, lat, lon, level) || loaded;
        std::cerr << " - ok\n";
    }
    if (!loaded && !terrain->addTerrain(folder + "/terrain", 0, 0, 0)) {
        std::cerr << "VntServer: couldn't open any of the terrains in " << folder << "\n";
        return false;
    }
    surface = std::make_unique<VntSrvTerrainSurface>(*this, terrain.get());
    return true;
}

void VntServer::planThermalGrid()
{
    int rows = 0, columns = 0;
    VntSrvThermalGrid::cellCounts(terrain->south, terrain->west, terrain->north, terrain->east, rows, columns);
    thermalGrid.init(this, terrain->south, terrain->west, terrain->north, terrain->east, rows, columns);
}

void VntServer::mainLoop()
{
    logDebug() << "Starting main loop...";
    // Both timers start here, so the time spent loading the scenery is not counted into the first
    // tick.
    lastTickMs = tickClock();
    loopTimerMs = lastTickMs;
    startTime = Btk::currentTimeMs();
    startWebFeed();
    for (;;)
        mainLoopPass();
}

void VntServer::mainLoopPass()
{
    // Housekeeping is due after 2 s or at once on request. It runs between ticks, and the timer
    // restarts after the thermal update, so a slow update does not make the next one due
    // immediately.
    if (thermalUpdateRequest || tickClock() - loopTimerMs >= 2000) {
        thermalGrid.update(curr_time);
        resetClockWhenEmpty();
        loopTimerMs = tickClock();
        thermalUpdateRequest = false;
        cleanupTerrain();
    }
    tick(100);
}

void VntServer::resetClockWhenEmpty()
{
    // The clock goes back to the situation's start only when nobody, idle slots included, and no
    // thermal depends on it, and only once the start gate time has passed.
    if (numThermals() == 0 && numPlayers() == 0 && curr_time > float(situation.start_gate_open_time)) {
        curr_time = float(situation.hour * 3600 + situation.minute * 60 + situation.second);
        logDebug() << "Timer reset: curr_time = " << curr_time;
    }
}

void VntServer::cleanupTerrain()
{
    if (!terrain)
        return;
    const int32_t before = GgTerrain::memSize;
    for (auto& area : terrain->areas)
        area->cleanup();
    logPrintf(LOG_DEBUG, "Terrain cache cleanup: memsize = %d K max = %d K (freed %d K)", GgTerrain::memSize / 1000,
              GgTerrain::memLimit / 1000, (before - GgTerrain::memSize) / 1000);
}

// Counts each occupied slot, idle ones too; use isActive to tell those apart.
int VntServer::numPlayers() const
{
    return int(std::count_if(players.begin(), players.end(), [](VntSrvPlayer* p) { return p != nullptr; }));
}

VntSrvPlayer* VntServer::player(int playerId) const
{
    // Ids can come from packets, so one outside the table gives null, just like a free slot.
    return playerId >= 0 && size_t(playerId) < players.size() ? players[size_t(playerId)] : nullptr;
}

bool VntServer::isActive(int playerId) const
{
    VntSrvPlayer* p = player(playerId);
    return p && !p->idle;
}

// May run inside another tick or a packet's handling. The time stamp is moved on before any other
// work, so a nested tick counts only the time since the outer one began and no interval is added
// twice.
void VntServer::tick(int timeoutMs)
{
    const double now = tickClock();
    if (lastTickMs < 0)
        lastTickMs = now;
    const float dt = float((now - lastTickMs) / 1000.0);
    lastTickMs = now;
    // Near 12:00 a float steps by 4 ms: ticks that follow each other faster than 2 ms
    // (every packet of a burst is a tick) would each round back to the same time and the
    // clock would stand still. What the float cannot hold is carried to the next tick.
    double exact = double(curr_time) + clockCarry + double(dt);
    if (exact >= secondsPerDay) {
        exact -= secondsPerDay;
        startNextDay();
    }
    curr_time = float(exact);
    // At 43200 s the float's step is about 0.0039 s. A tick of 1 ms leaves it at 43200 and carries
    // 0.001; the next makes 0.002, past half a step, so the float moves up to 43200.0039 and the
    // carry becomes about -0.0019.
    clockCarry = exact - double(curr_time);

    pingCountdown -= dt;
    if (pingCountdown <= 0) {
        pingCountdown = 5;
        pingPlayers();
    }
    for (size_t i = 0; i < players.size(); ++i) {
        VntSrvPlayer* p = players[i];
        if (!p)
            continue;
        p->update(dt);
        if (p->idle && p->idleTimeLeft <= 0) {
            logPrintf(LOG_INFO, "Idle timeout for player %d, disconnecting\n", int(i));
            deletePlayer(int(i));
        }
    }
    taskUpdateCountdown -= dt;
    if (taskUpdateCountdown <= 0) {
        sendTaskUpdates();
        taskUpdateCountdown = 15;
    }
    // -9999 marks that no shutdown is pending. The check stands before the kill file and signal
    // checks, so a shutdown they ask for at 0 s comes in the next tick, after this one has
    // serviced the network and can send the closing message.
    if (shutdownCountdown > -9999) {
        shutdownCountdown -= dt;
        if (shutdownCountdown <= 0) {
            shutdown();
            // Reached when exitProcess returns, as it does in tests; the host is gone by then, so
            // the rest of the tick must not run.
            return;
        }
    }
    killFileCountdown -= dt;
    if (shutdownCountdown == -9999 && killFileCountdown < 0)
        pollKillFile();
    // Restarts the period while a shutdown is pending too, when the poll that would do so is
    // skipped.
    if (killFileCountdown < 0)
        killFileCountdown = 1;
    BtkQuitSignals::Caught caught;
    if (shutdownCountdown == -9999 && BtkQuitSignals::take(caught)) {
        logPrintf(LOG_INFO, "Signal %d from process %d: shutdown now, as on a 0-minute kill file", caught.signal,
                  int(caught.sender));
        shutdownCountdown = 0;
    }
    webCountdown -= dt;
    if (webCountdown <= 0 && sendWebUpdate())
        webCountdown = webInterval;
    linkCheckCountdown -= dt;
    // Not during a packet's handling, as the connection being handled might be the one dropped.
    // The countdown stays below zero until an outermost tick gets here.
    if (linkCheckCountdown < 0 && handlingDepth == 0 && host) {
        linkCheckCountdown = 1;
        dropConnectionsWithoutSlot();
    }
    ++tickNumber;
    service(timeoutMs);
    if (lanAnswers)
        answerScan();
    console->flush(tickClock());
}

void VntServer::startNextDay()
{
    // Births stay on the clock the simulators read: one before midnight is now negative.
    for (const auto& area : thermalGrid.areas)
        for (const auto& thermal : area->thermals)
            thermal->birth -= float(secondsPerDay);
    const BtkDate next = Btk::addDays({situation.day, situation.month, situation.year}, 1);
    situation.day = next.day;
    situation.month = next.month;
    situation.year = next.year;
    logPrintf(LOG_INFO, "Midnight: the date is now %02d.%02d.%04d", situation.day, situation.month, situation.year);
}

// No file means nothing to do. Once one is read, the countdown leaves its -9999 mark and polling
// stops, so the file is acted on once although it stays on disk until shutdown.
void VntServer::pollKillFile()
{
    killFileCountdown = 1;
    VntSrvTextFile file;
    std::string refusal;
    if (!file.open(serversFile(""), serverName + ".kill", refusal))
        return;
    std::string first, text;
    bool cut = false;
    file.readLine(first, cut);
    file.readLine(text, cut);
    const int minutes = shutdownMinutes(first);
    if (!text.empty())
        bcastServerMessage(text);
    // Minutes to seconds: "2" gives 120.
    shutdownCountdown = float(minutes) * 60;
    logPrintf(LOG_INFO, "Shutdown: %d min, msg = %s", minutes, text.empty() ? "(no message)" : text.c_str());
}

void VntServer::shutdown()
{
    logInfo() << "Server Shutdown\n";
    std::remove(serversFile(serverName + ".kill").c_str());
    std::remove(serversFile(serverName + ".pid").c_str());
    if (host) {
        // Sends what is still queued, such as a closing message, before the host and its queues
        // are destroyed.
        enet_host_flush(host);
        enet_host_destroy(host);
        host = nullptr;
    }
    for (VntSrvPlayer*& slot : players) {
        // Retired rather than deleted, because a nested tick can bring the shutdown while a
        // packet's handling further up still uses a player record.
        retire(slot);
        slot = nullptr;
    }
    console->finish();
    exitProcess(0);
}

bool VntServer::findTerrainTriangle(double lat, double lon, VntSurfaceQuery& query)
{
    GgTinTile* tile = terrain ? terrain->findTile(lat, lon, 10.0f, 0) : nullptr;
    bool found = false;
    if (tile) {
        tile->stampFrame(uint32_t(tickNumber));
        found = surface->queryTile(tile, lat, lon, query);
    }
    if (!found)
        logPrintf(LOG_ERROR, "findTerrainTriangle: Missing tile for %lfN, %lfE", lat, lon);
    // Keeps the clock and the network going during a series of queries, without waiting for
    // events. Packets may be handled here, so a caller must look up its players again afterwards
    // instead of keeping pointers across the call.
    tick(0);
    return found;
}

// A result of 0 can also be real ground at sea level; a caller that must tell the two apart needs
// the overload returning bool.
double VntServer::findTerrainTriangle(double lat, double lon)
{
    VntSurfaceQuery query;
    query.maximumError = 10.0f;
    return findTerrainTriangle(lat, lon, query) ? query.elevation : 0.0;
}
