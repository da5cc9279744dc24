/*
 * Follows terrain data requests through their stages: postRequest leaves them at the intake,
 * handOver moves them to the pending list, serve executes them, and takeFinished or
 * processFinishedRequest collects the results. Tests that check exact order or counts call serve
 * or servePass themselves; where a started thread could interfere, they hold its thread lock
 * meanwhile. The later tests let the real loop run, to check shutdown, withdrawal of a dropped
 * area and waking from sleep.
 */
#include "TerrainFixture.h"
#include "terrain/GgDataReader.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTinTile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A request with a fixed priority that records the order in which requests ran.
class FakeRequest : public GgDataRequest
{
public:
    // The log is kept by reference, so the vector must still exist whenever execute runs.
    FakeRequest(int kind, double priorityValue, int tag, std::vector<int>& log)
        : GgDataRequest(kind, nullptr), priority_(priorityValue), tag_(tag), log_(log)
    {
    }
    double priority(const BtkVec3d&) const override { return priority_; }
    void execute(GgDataReader&) override
    {
        log_.push_back(tag_);
        status = Succeeded;
    }

private:
    double priority_;
    int tag_;
    std::vector<int>& log_;
};

// Blocks inside the reader's choice (which runs under the pending lock) until released.
class GateRequest : public GgDataRequest
{
public:
    GateRequest() : GgDataRequest(TileLevel, nullptr) {}
    // Reports through entered that the choice has begun, then keeps the calling thread here until
    // the test sets open. Once open is set, further calls return without waiting.
    double priority(const BtkVec3d&) const override
    {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        // The wait releases the mutex while it sleeps, which is what lets the test lock it and set
        // open.
        changed.wait(lock, [this] { return open; });
        return 0;
    }
    void execute(GgDataReader&) override { status = Succeeded; }

    // Mutable because priority is const but still has to lock, wait and set entered.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    mutable bool entered = false;
    bool open = false;
};

// Takes finished requests until the reader returns null, so the list is empty afterwards; the
// kinds come back in the order they were taken.
std::vector<int> drain(GgDataReader& reader)
{
    std::vector<int> kinds;
    while (BtkRefPtr<GgDataRequest> r = reader.takeFinished())
        kinds.push_back(r->kind);
    return kinds;
}

} // namespace

TEST(DataReader, EqualPrioritiesAreServedFirstPostedFirst)
{
    BtkRefPtr<GgDataReader> reader = new GgDataReader();
    std::vector<int> order;
    reader->postRequest(new FakeRequest(GgDataRequest::TileLevel, 5.0, 1, order));
    reader->postRequest(new FakeRequest(GgDataRequest::TileLevel, 2.0, 2, order));
    reader->postRequest(new FakeRequest(GgDataRequest::TileLevel, 5.0, 3, order));
    reader->postRequest(new FakeRequest(GgDataRequest::TileLevel, 2.0, 4, order));
    reader->handOver({});
    // A pass runs one request of a kind, and all four share a kind, so four passes are needed.
    for (int pass = 0; pass < 4; ++pass)
        reader->serve();
    // The lower value is served first: tags 2 and 4 at 2.0, then 1 and 3 at 5.0, each pair in
    // posting order.
    EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3}));
}

TEST(DataReader, OnePassRunsOneRequestOfEachKind)
{
    BtkRefPtr<GgDataReader> reader = new GgDataReader();
    std::vector<int> order;
    // Texture is posted ahead of TileLevel on purpose of the check below: the order between kinds
    // must not follow the posting order. The tag holds both parts, so 20 is kind 2 with priority
    // 0.
    for (int kind : {GgDataRequest::Texture, GgDataRequest::TileLevel, GgDataRequest::TreeElevation})
        for (int i = 0; i < 3; ++i)
            reader->postRequest(new FakeRequest(kind, i, kind * 10 + i, order));
    reader->handOver({});
    EXPECT_EQ(reader->numPendingRequests(), 9);
    reader->serve();
    // Tile level first, then texture, tree map (none), tree elevation: nearest of each.
    EXPECT_EQ(order, (std::vector<int>{10, 20, 40}));
    EXPECT_EQ(reader->numPendingRequests(), 6);
    EXPECT_EQ(drain(*reader), (std::vector<int>{1, 2, 4}));
}

TEST(DataReader, BusyPendingLockDefersTheHandOver)
{
    BtkRefPtr<GgDataReader> reader = new GgDataReader();
    // The raw pointer stays valid after the gate has run, because the reader holds the finished
    // request until it is taken and nothing takes it here.
    GateRequest* gate = new GateRequest();
    reader->postRequest(gate);
    reader->handOver({});
    std::thread server([&] { reader->serve(); });
    {
        std::unique_lock<std::mutex> lock(gate->mutex);
        // Without this wait the hand-over below could get the pending lock before the server does,
        // and both new requests would move on at once.
        gate->changed.wait(lock, [&] { return gate->entered; });
    }
    std::vector<int> order;
    reader->postRequest(new FakeRequest(GgDataRequest::TileLevel, 1, 1, order));
    reader->postRequest(new FakeRequest(GgDataRequest::TileLevel, 1, 2, order));
    // This must return without waiting for the lock: the gate is opened only further down, by this
    // same thread, so a blocking hand-over would deadlock.
    reader->handOver({});
    EXPECT_EQ(reader->numIntakeRequests(), 2); // still waiting at the intake
    {
        // Setting open under the mutex keeps the change from falling between the waiter's check
        // and its sleep, where the notification would be lost.
        std::lock_guard<std::mutex> lock(gate->mutex);
        gate->open = true;
    }
    gate->changed.notify_all();
    server.join();
    // The server has ended and the pending lock is free, so the postponed requests move now.
    reader->handOver({});
    EXPECT_EQ(reader->numIntakeRequests(), 0);
    EXPECT_EQ(reader->numPendingRequests(), 2);
    reader->serve();
    reader->serve();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// A terrain area over freshly written files, with its reader served by hand through servePass. The
// thread lock is held from SetUp to TearDown.
class TerrainQueues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base = fixture::writeArea(dir, fixture::GridShape(), fixture::TinShape());
        thread = new GgDataReaderThread();
        // Holding the thread lock keeps the background loop out; the test serves itself.
        thread->threadLock().lock();
        area = new GgTerrain();
        ASSERT_TRUE(area->init(base, thread.get()));
    }
    void TearDown() override
    {
        // The area goes while the lock still keeps the loop away from its reader. The lock must be
        // released before the thread goes, because destroying the thread waits for a loop that may
        // itself be waiting for this lock.
        area.reset();
        thread->threadLock().unlock();
        thread.reset();
    }
    // Creates the root's four TIN children (each posts its level-table request).
    void makeTinTiles()
    {
        for (int i = 0; i < 4; ++i)
            area->rootTile()->getChild(i);
    }
    // Counts the root's children whose level table has been applied; children not yet created are
    // skipped.
    int idleTiles()
    {
        int n = 0;
        for (int i = 0; i < 4; ++i)
            if (auto* t = static_cast<GgTinTile*>(area->rootTile()->child(i)))
                n += t->levelState == GgTinTile::Idle;
        return n;
    }

    TempDir dir;
    std::string base;
    BtkRefPtr<GgDataReaderThread> thread;
    BtkRefPtr<GgTerrain> area;
};

TEST_F(TerrainQueues, ThreeFinishedRequestsAreAppliedOverThreeCalls)
{
    makeTinTiles();
    area->processFinishedRequest(); // hand-over only: nothing finished yet
    EXPECT_EQ(area->numPendingRequests(), 4);
    // All four requests are of one kind, so three passes read three tables and leave the fourth
    // pending.
    for (int pass = 0; pass < 3; ++pass)
        thread->servePass();
    EXPECT_EQ(area->numFinishedRequests(), 3);
    for (int call = 1; call <= 3; ++call) {
        area->processFinishedRequest();
        EXPECT_EQ(idleTiles(), call);
    }
    EXPECT_EQ(area->numFinishedRequests(), 0);
    // The fourth table was never read, so a further call finds nothing to apply and the count
    // stays at 3.
    area->processFinishedRequest();
    EXPECT_EQ(idleTiles(), 3);
}

TEST(TerrainMemory, AnAreaDroppedWithUnappliedLevelsGivesBackWhatItCounted)
{
    TempDir dir;
    const std::string base = fixture::writeArea(dir, fixture::GridShape(), fixture::TinShape());
    // The counter is static and shared between areas, so the test compares with its starting value
    // instead of zero.
    const int32_t before = GgTerrain::memSize;
    {
        BtkRefPtr<GgDataReaderThread> thread = new GgDataReaderThread();
        thread->threadLock().lock();
        BtkRefPtr<GgTerrain> area = new GgTerrain();
        ASSERT_TRUE(area->init(base, thread.get()));
        for (int i = 0; i < 4; ++i)
            area->rootTile()->getChild(i);
        // Only hands the four table requests over; each turn of the next loop then reads one and
        // applies one.
        area->processFinishedRequest();
        for (int i = 0; i < 4; ++i) { // the level tables
            thread->servePass();
            area->processFinishedRequest();
        }
        for (int i = 0; i < 4; ++i) {
            auto* tile = static_cast<GgTinTile*>(area->rootTile()->child(i));
            ASSERT_EQ(tile->levelState, GgTinTile::Idle);
            // The request is posted directly, so the test has to set the state that goes with it.
            tile->levelState = GgTinTile::RequestInFlight;
            area->dataReader()->postTileRequest(tile, 1);
        }
        area->processFinishedRequest();
        thread->servePass();
        area->processFinishedRequest(); // one level applied and counted
        // Of the four level requests one is now applied; these passes read two more and the last
        // stays pending, so the area is dropped with requests in three different stages.
        thread->servePass();
        thread->servePass();            // two read, never applied
        EXPECT_EQ(area->numFinishedRequests(), 2);
        area.reset();
        thread->threadLock().unlock();
    }
    EXPECT_EQ(GgTerrain::memSize, before);
}

TEST_F(TerrainQueues, TakeTileRequestDropsOrAppliesWhereverTheRequestIs)
{
    makeTinTiles();
    auto* intake = static_cast<GgTinTile*>(area->rootTile()->child(0));
    // Starts at a value no request here uses, so the -1 checked below must come from the call.
    int level = 99;
    // Nothing has been handed over yet, so this request is still at the intake. It is dropped, and
    // the tile returns to NothingRequested; -1 is the level of a table request.
    EXPECT_TRUE(area->dataReader()->takeTileRequest(intake, level));
    EXPECT_EQ(level, -1);
    EXPECT_EQ(intake->levelState, GgTinTile::NothingRequested);
    EXPECT_FALSE(area->dataReader()->takeTileRequest(intake, level)); // nothing left

    auto* finished = static_cast<GgTinTile*>(area->rootTile()->child(1));
    GgTerrain::eyePoint = finished->centrePoint(); // the nearest is served first
    // Hands over the requests of children 1, 2 and 3, child 0's being gone already.
    area->processFinishedRequest();
    thread->servePass(); // child 1's table is read and sits in the done list
    auto* pending = static_cast<GgTinTile*>(area->rootTile()->child(2));
    // This request has been read, so taking it applies the table and the tile gets its three
    // levels.
    EXPECT_TRUE(area->dataReader()->takeTileRequest(finished, level));
    EXPECT_EQ(finished->levelCount(), 3);
    EXPECT_TRUE(area->dataReader()->takeTileRequest(pending, level));
    EXPECT_EQ(pending->levelCount(), 0); // dropped unexecuted
    // Only child 3's request is left.
    EXPECT_EQ(area->numPendingRequests(), 1);
}

TEST(DataReaderThread, DroppedAreaIsWithdrawnWhileTheThreadRuns)
{
    TempDir dir;
    std::string base = fixture::writeArea(dir, fixture::GridShape(), fixture::TinShape());
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    ASSERT_TRUE(group->addTerrain(base, 1, 1, 9));
    // Repeating the round catches the running thread at different points of its loop when the area
    // goes.
    for (int round = 0; round < 20; ++round) {
        // The second area is initialised (registered, thread running), loads, and is
        // dropped for the higher priority one; the thread must no longer serve it.
        BtkRefPtr<GgTerrain> area = new GgTerrain();
        ASSERT_TRUE(area->init(base, group->readerThread.get()));
        for (int i = 0; i < 4; ++i)
            area->rootTile()->getChild(i);
        area->processFinishedRequest();
        EXPECT_EQ(group->readerThread->readerCount(), 2);
        group->addArea(area.get(), 1, 1, 0);
        // Releases the test's own reference, after which the reader must have left the thread: the
        // count falls from 2 to 1.
        area.reset();
        EXPECT_EQ(group->readerThread->readerCount(), 1);
    }
    EXPECT_EQ(group->areas.size(), 1u);
}

namespace {
// Sets the flag only after its sleep, so a true flag shows that execute ran to its end and not
// merely that it began.
class SlowRequest : public GgDataRequest
{
public:
    explicit SlowRequest(std::atomic<bool>& done) : GgDataRequest(TileLevel, nullptr), done_(done) {}
    void execute(GgDataReader&) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        done_ = true;
        status = Succeeded;
    }

private:
    std::atomic<bool>& done_;
};
} // namespace

TEST(DataReaderThread, ShutdownWaitsForTheLoopToEnd)
{
    std::atomic<bool> finished{false};
    BtkRefPtr<GgDataReader> reader = new GgDataReader();
    {
        BtkRefPtr<GgDataReaderThread> thread = new GgDataReaderThread();
        thread->addReader(reader.get());
        reader->postRequest(new SlowRequest(finished));
        reader->handOver({});
        ASSERT_TRUE(thread->start());
        // The pending count drops to 0 once the loop has taken the request, so the thread is
        // released with the request in progress or just done.
        while (reader->numPendingRequests() > 0)
            std::this_thread::yield();
        EXPECT_TRUE(thread->isRunning());
    } // the last reference goes while the request runs
    EXPECT_TRUE(finished);
    // The reader outlives the thread here, so its back pointer must have been cleared.
    EXPECT_EQ(reader->thread, nullptr);
    EXPECT_EQ(reader->numFinishedRequests(), 1);
}

// The loop sleeps up to a second when idle: a hand-over that moved requests must end the sleep,
// one that moved nothing must not.
TEST(DataReaderThread, HandOverWakesTheThreadOnlyWhenItMovesRequests)
{
    std::atomic<bool> finished{false};
    BtkRefPtr<GgDataReader> reader = new GgDataReader();
    BtkRefPtr<GgDataReaderThread> thread = new GgDataReaderThread(); // not started: nothing takes the wake
    thread->addReader(reader.get());
    reader->handOver({});
    EXPECT_FALSE(thread->wakePending());
    reader->postRequest(new SlowRequest(finished));
    EXPECT_FALSE(thread->wakePending()); // posted, not yet handed over
    reader->handOver({});
    EXPECT_TRUE(thread->wakePending());
}

TEST(DataReaderThread, NeverStartedThreadIsReleasedAtOnce)
{
    BtkRefPtr<GgDataReaderThread> thread = new GgDataReaderThread();
    EXPECT_FALSE(thread->isRunning());
    thread.reset();
}

TEST(DataReaderThread, IdleThreadSleepsUntilRequestsAreHandedOver)
{
    // Declared first and so destroyed last: the request writes to it from the loop, which ends
    // when the thread is destroyed.
    std::atomic<bool> finished{false};
    BtkRefPtr<GgDataReader> reader = new GgDataReader();
    BtkRefPtr<GgDataReaderThread> thread = new GgDataReaderThread();
    thread->addReader(reader.get());
    ASSERT_TRUE(thread->start());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    // The sleep may overrun, so the allowance follows the time measured: with a wait of 1000 ms,
    // 2500 ms allow 2 + 2 = 4 passes.
    const double idleMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // A slow machine only gives fewer passes; a polling loop gives hundreds.
    EXPECT_LE(thread->passCount(), long(idleMs / GgDataReaderThread::idleWaitMs) + 2);

    reader->postRequest(new SlowRequest(finished));
    reader->handOver({});
    // The deadline turns a request that is never served into a failure instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!finished && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(finished);
}
