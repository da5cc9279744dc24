// Base of every worker thread. Subclasses supply run() and keep their own stop flag,
// which run() polls and the owner sets; the owner joins before releasing the object.
#pragma once

#include "base/BtkObject.h"

#include <atomic>
#include <memory>
#include <thread>

class BtkThread : public BtkObject
{
public:
    BtkThread();
    ~BtkThread() override; // neither waits for the thread nor ends it

    virtual void run() = 0;

    // Refused (false, with the failure message) while the thread is running.
    bool start();
    void join();
    bool isStarted() const { return thread_.joinable(); }

    // Ends the calling worker thread at once, even inside a catch-all in run(). Like the
    // platform call it stands for, it unwinds nothing: the frames between run() and the
    // call are not destroyed, so call it where no lock or owning object is held. Refused
    // with a message on a thread that BtkThread did not start.
    static void exit();
    static void sleep(int seconds);
    // Sleeps microseconds / 1000 + 1 ms: every call sleeps at least 1 ms.
    static void usleep(unsigned microseconds);
    // Gives up the time slice unless the process-wide yield setting is 0.
    static void yield();
    static void setYield(int value);
    static int yieldSetting();

private:
    void enter();

    std::thread thread_;
    // Shared with the thread, which may outlive this object when the owner does not join.
    std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(false);
};
