#include "base/BtkThread.h"

#include <atomic>
#include <chrono>
#include <csetjmp>
#include <cstdio>

namespace {
std::atomic<int> yieldSetting_{1};

// Where BtkThread::exit() returns to: the entry of the calling worker thread, or null
// on threads that BtkThread did not start.
thread_local std::jmp_buf* exitPoint = nullptr;
} // namespace

BtkThread::BtkThread() = default;

BtkThread::~BtkThread()
{
    if (thread_.joinable())
        thread_.detach();
}

bool BtkThread::start()
{
    if (running_->load(std::memory_order_acquire)) {
        fprintf(stderr, "BtkThread::start() failed!\n");
        return false;
    }
    // A body that has returned leaves a handle to collect before the next start.
    join();
    running_->store(true, std::memory_order_release);
    try {
        thread_ = std::thread([this, running = running_] {
            enter();
            running->store(false, std::memory_order_release);
        });
    } catch (...) {
        running_->store(false, std::memory_order_release);
        fprintf(stderr, "BtkThread::start() failed!\n");
        return false;
    }
    return true;
}

void BtkThread::enter()
{
    std::jmp_buf entry;
    exitPoint = &entry;
    if (setjmp(entry) == 0)
        run();
    exitPoint = nullptr;
}

void BtkThread::join()
{
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void BtkThread::exit()
{
    if (!exitPoint) {
        fprintf(stderr, "BtkThread::exit() refused: not called from a worker thread\n");
        return;
    }
    // A jump, not an exception: no catch-all in the body can keep the thread going.
    std::longjmp(*exitPoint, 1);
}

void BtkThread::sleep(int seconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long long>(seconds) * 1000));
}

void BtkThread::usleep(unsigned microseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(microseconds / 1000 + 1));
}

void BtkThread::yield()
{
    // A zero-length sleep returns at once on Linux without giving the CPU away.
    if (yieldSetting_.load(std::memory_order_relaxed) > 0)
        std::this_thread::yield();
}

void BtkThread::setYield(int value)
{
    yieldSetting_.store(value, std::memory_order_relaxed);
}

int BtkThread::yieldSetting()
{
    return yieldSetting_.load(std::memory_order_relaxed);
}
