/*
 * post() raises the count under the mutex, then wakes one waiter. Both waits test the count
 * itself, so earlier posts are not lost and spurious wakes are ignored.
 */
#include "base/BtkSemaphore.h"

#include <chrono>

void BtkSemaphore::wait()
{
    std::unique_lock<std::mutex> lock(mutex_);
    condition_.wait(lock, [this] { return count_ > 0; });
    --count_;
}

bool BtkSemaphore::waitFor(int milliseconds)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!condition_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return count_ > 0; }))
        return false;
    --count_;
    return true;
}

void BtkSemaphore::post()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count_;
    }
    condition_.notify_one();
}
