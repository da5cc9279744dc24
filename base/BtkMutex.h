// A critical section that the thread holding it may enter again, and its scoped guard.
#pragma once

#include <mutex>

class BtkMutex
{
public:
    BtkMutex() = default;
    BtkMutex(const BtkMutex&) = delete;
    BtkMutex& operator=(const BtkMutex&) = delete;

    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    // False at once when another thread holds it.
    bool tryLock() { return mutex_.try_lock(); }
    // Lockable names, so std::lock_guard and std::unique_lock work too.
    bool try_lock() { return mutex_.try_lock(); }

private:
    std::recursive_mutex mutex_;
};

// Holds a BtkMutex for a scope; a null mutex makes it do nothing.
class BtkScopedLock
{
public:
    explicit BtkScopedLock(BtkMutex* mutex) : mutex_(mutex) { if (mutex_) mutex_->lock(); }
    explicit BtkScopedLock(BtkMutex& mutex) : BtkScopedLock(&mutex) {}
    ~BtkScopedLock() { if (mutex_) mutex_->unlock(); }
    BtkScopedLock(const BtkScopedLock&) = delete;
    BtkScopedLock& operator=(const BtkScopedLock&) = delete;

private:
    BtkMutex* mutex_;
};
