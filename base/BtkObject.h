// Root of all shared engine objects: an intrusive, atomically changed reference count
// and a release protocol in which the object may refuse to be deleted.
#pragma once

#include <atomic>
#include <cstdint>

class BtkObject
{
public:
    BtkObject() = default;
    // A copy is a new object: it starts unreferenced.
    BtkObject(const BtkObject&) {}
    BtkObject& operator=(const BtkObject&) { return *this; }
    virtual ~BtkObject();

    // Asked when a release takes the count from 1 to 0; an object with work in
    // flight (a terrain tile being loaded) answers false and stays alive at count 0.
    virtual bool canDelete();

    void ref() const { refCount_.fetch_add(1, std::memory_order_relaxed); }
    void unref() const;
    int32_t refCount() const { return refCount_.load(std::memory_order_acquire); }

private:
    mutable std::atomic<int32_t> refCount_{0};
};
