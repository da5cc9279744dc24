// Counting semaphore (mutex, condition and count), created with count 0.
#pragma once

#include "base/BtkObject.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

class BtkSemaphore : public BtkObject
{
public:
    BtkSemaphore() = default;

    void wait();
    // Waits at most the given milliseconds; false at the time limit.
    bool waitFor(int milliseconds);
    void post();

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    int32_t count_ = 0;
};
