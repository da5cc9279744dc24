#include "base/BtkThread.h"

#include <atomic>
#include <chrono>
#include <cstdio>

namespace {
std::atomic<int> yieldSetting_{1};

// Unwinds the calling thread back to its entry function.
struct ThreadExit
{
};
} // namespace

BtkThread::BtkThread() = default;

BtkThread::~BtkThread()
{
    if (thread_.joinable())
        thread_.detach();
}

bool BtkThread::start()
{
    try {
        thread_ = std::thread([this] {
            try {
                run();
            } catch (const ThreadExit&) {
            }
        });
    } catch (...) {
        fprintf(stderr, "BtkThread::start() failed!\n");
        return false;
    }
    return true;
}

void BtkThread::join()
{
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void BtkThread::exit()
{
    throw ThreadExit{};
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
    if (yieldSetting_.load(std::memory_order_relaxed) > 0)
        std::this_thread::sleep_for(std::chrono::seconds(0));
}

void BtkThread::setYield(int value)
{
    yieldSetting_.store(value, std::memory_order_relaxed);
}

int BtkThread::yieldSetting()
{
    return yieldSetting_.load(std::memory_order_relaxed);
}
