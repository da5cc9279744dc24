/*
 * Exercises threads, timers, clocks, mutexes and semaphores with real threads and real time. Flags
 * shared with a running thread are atomic, while plain variables are read only after a join.
 * Timing checks use lower bounds or wide limits, because a loaded machine can delay a thread at
 * any point. The yield setting is shared by the whole process, so the tests that change it leave
 * it at 1.
 */
#include "base/BtkMutex.h"
#include "base/BtkRefPtr.h"
#include "base/BtkSemaphore.h"
#include "base/BtkThread.h"
#include "base/BtkTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <sched.h>

namespace {

// Loops until the test sets `stop`, then ends itself through exit(). `ran` shows that the loop was
// left, and `ranPastExit` turns true only if exit() returns to its caller.
class Worker : public BtkThread
{
public:
    void run() override
    {
        while (!stop)
            BtkThread::usleep(100);
        ran = true;
        BtkThread::exit();
        ranPastExit = true;
    }
    std::atomic<bool> stop{false};
    std::atomic<bool> ran{false};
    std::atomic<bool> ranPastExit{false};
};

// Ends itself from inside a catch-all, as a body that guards its work loop would.
class CatchAllWorker : public BtkThread
{
public:
    void run() override
    {
        // An exit() built on an ordinary exception would be swallowed here, and the body would go
        // on to set ranPastExit.
        try {
            BtkThread::exit();
        } catch (...) {
        }
        ranPastExit = true;
    }
    std::atomic<bool> ranPastExit{false};
};

// Restricts the calling thread to the first CPU it may run on.
bool pinToOneCpu()
{
    // The permitted set is read first because the process may be barred from CPU 0; pinning to a
    // CPU outside the set would fail. A pid of 0 means the calling thread.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            return sched_setaffinity(0, sizeof one, &one) == 0;
        }
    }
    return false;
}

} // namespace

TEST(BtkThread, RunsUntilStopFlagAndExitEndsIt)
{
    BtkRefPtr<Worker> worker(new Worker);
    ASSERT_TRUE(worker->start());
    worker->stop = true;
    worker->join();
    EXPECT_TRUE(worker->ran);
    EXPECT_FALSE(worker->ranPastExit);
}

TEST(BtkThread, ExitEndsTheThreadInsideACatchAll)
{
    BtkRefPtr<CatchAllWorker> worker(new CatchAllWorker);
    ASSERT_TRUE(worker->start());
    worker->join();
    EXPECT_FALSE(worker->ranPastExit);
}

TEST(BtkThread, ExitOutsideAWorkerThreadIsRefused)
{
    testing::internal::CaptureStderr();
    BtkThread::exit();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("BtkThread::exit() refused"), std::string::npos);
}

TEST(BtkThread, StartWhileRunningFailsAndAFinishedThreadStartsAgain)
{
    BtkRefPtr<Worker> worker(new Worker);
    ASSERT_TRUE(worker->start());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(worker->start());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "BtkThread::start() failed!\n");
    // `stop` stays true from here on, so the second run ends by itself. Clearing `ran` after the
    // join makes the last check prove that the body ran again.
    worker->stop = true;
    worker->join();
    worker->ran = false;
    ASSERT_TRUE(worker->start());
    worker->join();
    EXPECT_TRUE(worker->ran);
}

// Two threads on one core hand a token back and forth, each spinning on yield() until
// the token is its own. When yield gives the core away each hand-over costs a few
// spins; a yield that returns at once spins for a whole time slice (~1e5 spins).
TEST(BtkThread, YieldLetsAnotherThreadOnTheSameCoreRun)
{
    BtkThread::setYield(1);
    constexpr int handOvers = 200;
    std::atomic<int> token{0};
    std::atomic<long> spins{0};
    // Both threads can only turn this to false, so a failure to pin in either one is still seen
    // after the joins. Without pinning the spin count would say nothing about yield().
    std::atomic<bool> pinned{true};
    auto player = [&](int me) {
        if (!pinToOneCpu())
            pinned = false;
        for (int round = 0; round < handOvers; ++round) {
            while (token.load() != me) {
                spins.fetch_add(1, std::memory_order_relaxed);
                BtkThread::yield();
            }
            token.store(1 - me);
        }
    };
    std::thread first(player, 0);
    std::thread second(player, 1);
    first.join();
    second.join();
    ASSERT_TRUE(pinned);
    // There are 400 hand-overs, 200 by each player, so the limit allows fewer than 400000 spins in
    // total.
    EXPECT_LT(spins.load() / (2 * handOvers), 1000);
}

TEST(BtkThread, UsleepSleepsAtLeastOneMillisecond)
{
    struct Case { unsigned us; double minMs; };
    // Sleeps are rounded up to whole milliseconds, with one as the minimum: 1500 us becomes 2 ms.
    // The check allows 5 percent less, so that case must last at least 1.9 ms.
    const Case cases[] = {{0, 1.0}, {999, 1.0}, {1500, 2.0}};
    for (const Case& c : cases) {
        BtkTimer timer;
        timer.start();
        BtkThread::usleep(c.us);
        EXPECT_GE(timer.elapsed(), c.minMs * 0.95) << c.us;
    }
}

TEST(BtkThread, YieldSettingIsProcessWide)
{
    BtkThread::setYield(0);
    EXPECT_EQ(BtkThread::yieldSetting(), 0);
    BtkThread::yield(); // returns at once
    BtkThread::setYield(1);
    EXPECT_EQ(BtkThread::yieldSetting(), 1);
    BtkThread::yield();
}

TEST(BtkTimer, LapRestartsAndElapsedDoesNot)
{
    BtkTimer timer;
    timer.start();
    BtkThread::usleep(3000);
    double first = timer.elapsed();
    EXPECT_GE(first, 3.0);
    EXPECT_GE(timer.elapsed(), first);
    // lap() returns the time since start() and restarts the timer, so the second lap covers just
    // the instant since the first and falls below the 3 ms sleep.
    EXPECT_GE(timer.lap(), first);
    EXPECT_LT(timer.lap(), first);
}

TEST(BtkClock, WallClockAndTimeOfDayAgreeWithTheCLibrary)
{
    double ms = Btk::currentTimeMs();
    time_t now = time(nullptr);
    EXPECT_NEAR(ms / 1000.0, static_cast<double>(now), 2.0);

    struct tm local;
    localtime_r(&now, &local);
    // Milliseconds since midnight from the wall-clock fields: 01:02:03 gives (3600 + 120 + 3) *
    // 1000 = 3723000.
    double expected = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000.0;
    Btk::TimeOfDay tod = Btk::timeOfDay();
    EXPECT_EQ(tod.reserved, 0);
    // Tolerates a second boundary; a day with a clock change counts from its own midnight,
    // where the wall-clock fields and the elapsed time differ by the shift.
    EXPECT_NEAR(tod.ms, expected, 2000.0 + (local.tm_isdst ? 3600000.0 : 0.0));
    // A day on which the clock goes back one hour lasts 25 hours.
    EXPECT_LT(tod.ms, 25 * 3600 * 1000.0);
}

TEST(BtkMutex, RecursiveAndTryLockFromAnotherThread)
{
    BtkMutex mutex;
    mutex.lock();
    EXPECT_TRUE(mutex.tryLock()); // the owner may enter again
    mutex.unlock();
    bool otherGot = true;
    // The attempt needs a thread of its own, since the owner would succeed. One unlock() has
    // undone one of two entries, so the mutex is still held and the attempt must fail.
    std::thread([&] { otherGot = mutex.tryLock(); }).join();
    EXPECT_FALSE(otherGot);
    mutex.unlock();
    std::thread([&] {
        otherGot = mutex.tryLock();
        if (otherGot)
            mutex.unlock();
    }).join();
    EXPECT_TRUE(otherGot);
}

TEST(BtkScopedLock, NullMutexDoesNothing)
{
    BtkScopedLock guard(static_cast<BtkMutex*>(nullptr));
    BtkMutex mutex;
    {
        BtkScopedLock held(&mutex);
        bool other = true;
        std::thread([&] { other = mutex.tryLock(); }).join();
        EXPECT_FALSE(other);
    }
    EXPECT_TRUE(mutex.tryLock());
    mutex.unlock();
}

TEST(BtkSemaphore, PostWakesOneWaiter)
{
    BtkRefPtr<BtkSemaphore> semaphore(new BtkSemaphore);
    EXPECT_FALSE(semaphore->waitFor(5));
    std::atomic<int> woken{0};
    std::thread waiter([&] {
        semaphore->wait();
        ++woken;
    });
    // The waiter may not have reached wait() yet. The semaphore keeps the post, so the order of
    // the two doesn't matter.
    semaphore->post();
    waiter.join();
    EXPECT_EQ(woken, 1);
    semaphore->post();
    EXPECT_TRUE(semaphore->waitFor(5));
}
