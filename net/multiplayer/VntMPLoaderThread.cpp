/*
 * Loads one remote player's aircraft, and its towplane or winch, in a worker thread. The
 * constructor copies the announcement and a snapshot of the flight context; run() then calls
 * load(), which stores each object in a member as soon as it exists, so that a failure at a later
 * step can still free it. The state, guarded by its own lock, is the hand-over point: the worker
 * sets it last, and the frame thread touches the results only after reading a final value.
 */
#include "net/multiplayer/VntMPLoaderThread.h"

#include "aircraft/VntMPAircraft.h"
#include "aircraft/VntWinch.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "navdata/VntOptions.h"
#include "navdata/VntTask.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgTerrainGroup.h"

#include <cstdio>

namespace {
constexpr size_t maxErrorText = 255;
// Compared with the start method that the message handler passes on unchanged, so these must equal
// START_AEROTOW and START_WINCH of the protocol.
constexpr int aerotow = 1, winchLaunch = 2;

// The flight context's values as the loader was made; panels and sounds from the flight
// screen's services, which may be called from a loader; HUD messages go nowhere.
class LoaderContext : public VntFlightContext
{
public:
    // Runs in the loader's constructor, on the thread that creates it. The reference is kept for
    // the two create calls below, so the flight context must outlive the loader.
    explicit LoaderContext(VntFlightContext& flight) : flight_(flight)
    {
        options = flight.options;
        scene = flight.scene;
        sceneRoot = flight.sceneRoot;
        sceneOrigin = flight.sceneOrigin;
        for (int i = 0; i < 3; ++i)
            sunDirection[i] = flight.sunDirection[i];
        environmentMap = flight.environmentMap;
        uiScale = flight.uiScale;
        labelMode = flight.labelMode;
        atmosphere = flight.atmosphere;
        terrainGroup = flight.terrainGroup;
        terrain = flight.terrain;
        thermalVisuals = flight.thermalVisuals;
    }
    BtkRefPtr<VntInstrumentPanelBase> createInstrumentPanel(GngScene* loaderScene) override
    {
        return flight_.createInstrumentPanel(loaderScene);
    }
    VntAircraftSoundBase* createSound() override { return flight_.createSound(); }

private:
    VntFlightContext& flight_;
};
} // namespace

VntMPLoaderThread::VntMPLoaderThread(VntFlightModule* flightScreen, int playerId, const std::string& aircraftId,
                                     const std::string& pilotName, const std::string& nick,
                                     const std::string& registration, const std::string& competitionId,
                                     int startMethod, int ropeOrCableLength, const std::string& towplaneId,
                                     const std::string& winchId, double winchLatitude, double winchLongitude,
                                     double winchAltitude, uint16_t winchDirection,
                                     const std::vector<VntTaskPoint>& turnpoints)
    : aircraftId_(aircraftId), pilotName_(pilotName), nick_(nick), competitionId_(competitionId),
      registration_(registration), towplaneId_(towplaneId), winchId_(winchId), playerId_(playerId),
      startMethod_(startMethod), ropeLength_(ropeOrCableLength), winchLatitude_(winchLatitude),
      winchLongitude_(winchLongitude), winchAltitude_(winchAltitude), winchDirection_(winchDirection),
      turnpoints_(turnpoints), flight_(flightScreen),
      context_(std::make_unique<LoaderContext>(flightScreen->flightContext))
{
}

VntMPLoaderThread::~VntMPLoaderThread()
{
    // The worker writes the members freed below, so it has to end first. A loader that was never
    // started has no thread to join.
    if (isStarted())
        join();
    delete aircraft_;
    delete towplane_;
}

int VntMPLoaderThread::state()
{
    // Taking the lock also makes everything the worker wrote before its last setState() visible to
    // the caller, which is why the take functions need no lock of their own.
    BtkScopedLock lock(stateLock_);
    return state_;
}

void VntMPLoaderThread::setState(int value)
{
    BtkScopedLock lock(stateLock_);
    state_ = value;
}

VntMPAircraft* VntMPLoaderThread::takeAircraft()
{
    // Clearing the member passes the ownership on: a second call returns null, and the destructor
    // then deletes nothing.
    VntMPAircraft* taken = aircraft_;
    aircraft_ = nullptr;
    return taken;
}

VntMPAircraft* VntMPLoaderThread::takeTowplane()
{
    VntMPAircraft* taken = towplane_;
    towplane_ = nullptr;
    return taken;
}

BtkRefPtr<VntWinch> VntMPLoaderThread::takeWinch()
{
    BtkRefPtr<VntWinch> taken = winch_;
    winch_ = nullptr;
    return taken;
}

std::string VntMPLoaderThread::aircraftFolderName(const std::string& id)
{
    // The id is compared with its reduced form, not replaced by it; callers need to test only for
    // an empty result.
    return !id.empty() && Btk::safeFileName(id) == id ? id : std::string();
}

void VntMPLoaderThread::run()
{
    setState(LOADING);
    BtkMutex* readerLock = nullptr;
    // Without a terrain group or reader thread there is nothing to lock, and the load runs
    // unguarded by it.
    if (flight_->terrainGroup && flight_->terrainGroup->readerThread)
        readerLock = &flight_->terrainGroup->readerThread->threadLock();
    if (readerLock)
        readerLock->lock();
    const bool loaded = load();
    // This has to happen before the final state is set: from then on the frame thread may take the
    // pointers.
    if (!loaded) {
        // A failed load leaves nothing behind for the flight screen to take.
        delete aircraft_;
        aircraft_ = nullptr;
        delete towplane_;
        towplane_ = nullptr;
        winch_ = nullptr;
    }
    if (readerLock)
        readerLock->unlock();
    // The last step of the thread. Setting the state earlier would let the frame thread take the
    // objects while load() was still filling them.
    setState(loaded ? FINISHED : FAILED);
}

// Tries the player's own folder first, then the default one, with the same file name in both. On
// return `folder` holds the last folder tried, which the caller puts into its error text. The
// caller owns the returned aircraft.
VntMPAircraft* VntMPLoaderThread::loadAircraft(const std::string& id, const std::string& fallbackId,
                                               const std::string& fileName, std::string& folder)
{
    const std::string aircraftFolder = Btk::dataDir + "/aircraft/";
    // A peer's id names a folder only when it is already a plain name; any other goes to
    // the default, shown under its reduced form.
    const std::string own = aircraftFolderName(id);
    if (own.empty())
        logPrintf(LOG_WARNING, "VntMPLoaderThread: refused aircraft id \"%s\"", id.c_str());
    // Kept through the fallback too, so an aircraft built from the default folder still carries
    // the id its player announced.
    const std::string shownId = own.empty() ? Btk::safeFileName(id) : own;
    if (!own.empty()) {
        folder = aircraftFolder + own;
        auto* aircraft = new VntMPAircraft(shownId);
        if (aircraft->initialize(flight_->scene, folder, fileName, context_.get()))
            return aircraft;
        delete aircraft;
    }
    const std::string fallback = aircraftFolderName(fallbackId);
    folder = aircraftFolder + fallback;
    if (fallback.empty())
        return nullptr;
    // A fresh object, as the first one may have been left half set up by its failed initialize().
    auto* aircraft = new VntMPAircraft(shownId);
    if (aircraft->initialize(flight_->scene, folder, fileName, context_.get()))
        return aircraft;
    delete aircraft;
    return nullptr;
}

// Returns false at the first failure and leaves what was built so far in the members, where run()
// frees it.
bool VntMPLoaderThread::load()
{
    std::string folder;
    aircraft_ = loadAircraft(aircraftId_, theOptions.default_ac, "AI_aircraft.cfg", folder);
    if (!aircraft_) {
        fail("aircraft initialization failed (%s)!\n", folder);
        return false;
    }
    aircraft_->playerId = playerId_;
    if (!aircraft_->exteriorVisual || !aircraft_->interiorVisual) {
        fail("aircraft initialization failed (%s)!\n - Missing visual model!\n", folder);
        return false;
    }
    aircraft_->nick = nick_;
    aircraft_->pilotName = nick_;
    aircraft_->competitionId = competitionId_;
    aircraft_->registration = registration_;
    // A single point makes no task: the pointer is then left alone, and task updates for a player
    // without a task are ignored by the message handler.
    if (turnpoints_.size() > 1) {
        auto* task = new VntTask;
        for (const VntTaskPoint& point : turnpoints_)
            task->addTurnPoint(point);
        task->computeLength();
        aircraft_->task = task;
    }
    aircraft_->updateLabel();

    // An aerotow without a towplane id is no error: the glider is loaded alone and the load
    // succeeds.
    if (startMethod_ == aerotow && !towplaneId_.empty()) {
        towplane_ = loadAircraft(towplaneId_, theOptions.default_tp, "aircraft.cfg", folder);
        if (!towplane_) {
            fail("towplane initialization failed (%s)!\n", folder);
            return false;
        }
        towplane_->playerId = playerId_;
        if (!towplane_->exteriorVisual || !towplane_->interiorVisual) {
            fail("towplane initialization failed (%s)!\n - Missing visual model!\n", folder);
            return false;
        }
        // The towplane shares the glider's player id, so the suffix tells them apart by name:
        // "Ann" tows as "Ann (tug)".
        towplane_->nick = nick_ + " (tug)";
        towplane_->pilotName = towplane_->nick;
        towplane_->towplane = true;
    } else if (startMethod_ == winchLaunch && !winchId_.empty()) {
        winch_ = new VntWinch(flight_->scene);
        // The winch is given the aircraft, which therefore has to be loaded before it. The winch
        // id only decides whether one is built and appears in the error text.
        if (!winch_->initialize(ropeLength_, aircraft_, &theOptions)) {
            fail("winch initialization failed (%s)!\n", winchId_);
            return false;
        }
        winch_->setPosition(winchLatitude_, winchLongitude_, winchAltitude_);
        winch_->direction = winchDirection_;
    }
    return true;
}

// The format must hold exactly one %s, as the folder is the only argument. Longer texts are cut:
// of 300 characters the first 255 are kept, followed by the terminating zero.
void VntMPLoaderThread::fail(const char* format, const std::string& folder)
{
    char text[maxErrorText + 1];
    std::snprintf(text, sizeof text, format, folder.c_str());
    errorText_ = text;
}
