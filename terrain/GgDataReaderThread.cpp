/*
 * Runs the loop that lets each registered reader serve its requests, and manages its start, sleep
 * and end. lock_ covers the reader list, the stop and running flags and each whole pass, while
 * wakeMutex_ covers only the wake flag, so wake() does not have to wait for a pass to finish.
 */
#include "terrain/GgDataReaderThread.h"

#include "base/BtkLogger.h"
#include "terrain/GgDataReader.h"

#include <algorithm>

GgDataReaderThread::GgDataReaderThread()
{
    logDebug() << "new GgDataReaderThread() this = 0x" << std::hex << reinterpret_cast<uintptr_t>(this);
}

GgDataReaderThread::~GgDataReaderThread()
{
    logDebug() << "~GgDataReaderThread() this = 0x" << std::hex << reinterpret_cast<uintptr_t>(this);
    bool wasRunning;
    {
        BtkScopedLock guard(lock_);
        wasRunning = running_;
        stop_ = true; // also ends a thread that was started but has not begun its loop
    }
    wake();
    if (wasRunning) {
        logDebug() << "Waiting for reader thread to exit...";
        // Polls for up to 10000 sleeps of 1 ms, about ten seconds; join() below then waits without
        // a limit.
        for (int poll = 0; poll < 10000 && isRunning(); ++poll)
            BtkThread::usleep(1000);
        if (!isRunning())
            logDebug() << " - ok";
    }
    join();
    logDebug() << " - killing GgDataReaderThread";
    BtkScopedLock guard(lock_);
    // After the join no pass can use the readers, and a reader that lives on must not wake a
    // thread object that is gone.
    for (auto& reader : readers_)
        reader->thread = nullptr;
    readers_.clear();
}

void GgDataReaderThread::addReader(GgDataReader* reader)
{
    BtkScopedLock guard(lock_);
    reader->thread = this;
    readers_.push_back(reader);
}

void GgDataReaderThread::removeReader(GgDataReader* reader)
{
    BtkScopedLock guard(lock_); // waits for a pass in progress
    auto found = std::find(readers_.begin(), readers_.end(), reader);
    if (found == readers_.end())
        return;
    // Cleared before the erase, which may drop the last reference to the reader.
    reader->thread = nullptr;
    readers_.erase(found);
}

bool GgDataReaderThread::isRunning()
{
    BtkScopedLock guard(lock_);
    return running_;
}

int GgDataReaderThread::readerCount()
{
    BtkScopedLock guard(lock_);
    return int(readers_.size());
}

bool GgDataReaderThread::servePass()
{
    BtkScopedLock guard(lock_);
    bool served = false;
    // serve() stands on the left so that it runs for every reader; the other order would skip the
    // rest once one had served.
    for (auto& reader : readers_)
        served = reader->serve() || served;
    return served;
}

void GgDataReaderThread::wake()
{
    {
        std::lock_guard<std::mutex> guard(wakeMutex_);
        wakeRequested_ = true;
    }
    wakeCondition_.notify_one();
}

bool GgDataReaderThread::wakePending()
{
    std::lock_guard<std::mutex> guard(wakeMutex_);
    return wakeRequested_;
}

void GgDataReaderThread::run()
{
    {
        BtkScopedLock guard(lock_);
        if (stop_)
            return;
        running_ = true;
    }
    logDebug() << "Data reader thread is running (this = 0x" << std::hex << reinterpret_cast<uintptr_t>(this) << ")";
    for (;;) {
        {
            // Released again before the pass, so stop requests and synchronous loads can get in
            // between passes.
            BtkScopedLock guard(lock_);
            if (stop_)
                break;
        }
        ++passes_;
        if (servePass()) {
            BtkThread::usleep(2000);
            continue;
        }
        std::unique_lock<std::mutex> wait(wakeMutex_);
        // Testing the flag keeps a wake that came during the pass from being lost: the wait then
        // returns at once.
        wakeCondition_.wait_for(wait, std::chrono::milliseconds(idleWaitMs), [this] { return wakeRequested_; });
        wakeRequested_ = false;
    }
    logDebug() << " - data reader exit (this = 0x" << std::hex << reinterpret_cast<uintptr_t>(this) << ")";
    BtkScopedLock guard(lock_);
    running_ = false;
}
