// The one loader thread of a terrain group: in passes it serves every registered area's
// reader (one request of each kind per reader and pass, the nearest first), holding the
// thread lock for the whole pass, then pauses 2000 microseconds. A pass that found nothing
// to do sleeps until a reader hands requests over (idleWaitMs at most), so a terrain
// nobody loads from costs no wake-ups. Synchronous loads on other threads take the same
// lock, so the two never read tile files at once.
#pragma once

#include "base/BtkMutex.h"
#include "base/BtkRefPtr.h"
#include "base/BtkThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

class GgDataReader;

class GgDataReaderThread : public BtkThread
{
public:
    GgDataReaderThread();
    // Stops the loop and joins the thread, so a running thread is never released.
    ~GgDataReaderThread() override;

    void run() override;
    void addReader(GgDataReader* reader);
    // Withdraws a reader (an area that is going); returns once no pass is using it.
    void removeReader(GgDataReader* reader);
    bool isRunning();
    // One pass over the readers, as the loop does it (also used by tests); false when no
    // reader had anything to serve.
    bool servePass();
    // Ends the idle sleep: requests were handed over.
    void wake();
    // A wake that the loop has not taken yet.
    bool wakePending();
    // Passes the loop has run.
    long passCount() const { return passes_.load(); }

    static constexpr int idleWaitMs = 1000;
    int readerCount();

    // Entered by the run loop for a pass and by synchronous loads for their whole work;
    // another thread (the multiplayer aircraft loader) may hold it to pause loading.
    BtkMutex& threadLock() { return lock_; }

private:
    BtkMutex lock_;
    std::vector<BtkRefPtr<GgDataReader>> readers_;
    bool stop_ = false;
    bool running_ = false;
    std::mutex wakeMutex_;
    std::condition_variable wakeCondition_;
    bool wakeRequested_ = false; // under wakeMutex_
    std::atomic<long> passes_{0};
};
