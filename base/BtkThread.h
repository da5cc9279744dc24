// Base of every worker thread. Subclasses supply run() and keep their own stop flag,
// which run() polls and the owner sets; the owner joins before releasing the object.
#pragma once

#include "base/BtkObject.h"

#include <thread>

class BtkThread : public BtkObject
{
public:
    BtkThread();
    ~BtkThread() override; // neither waits for the thread nor ends it

    virtual void run() = 0;

    bool start();
    void join();
    bool isStarted() const { return thread_.joinable(); }

    // Ends the calling thread at once; only from inside run().
    static void exit();
    static void sleep(int seconds);
    // Sleeps microseconds / 1000 + 1 ms: every call sleeps at least 1 ms.
    static void usleep(unsigned microseconds);
    // Gives up the time slice unless the process-wide yield setting is 0.
    static void yield();
    static void setYield(int value);
    static int yieldSetting();

private:
    std::thread thread_;
};
