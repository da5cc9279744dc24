// Watches the largest single allocation made while a LargestAllocation lives, to show what reading
// or copying a big file holds at once. It replaces the global operator new, so include it in only one
// source file of a test program.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace largest_allocation_detail {
inline std::atomic<bool> watching{false};
inline std::atomic<size_t> largest{0};
} // namespace largest_allocation_detail

void* operator new(size_t size)
{
    using namespace largest_allocation_detail;
    if (watching && size > largest)
        largest = size;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

class LargestAllocation
{
public:
    LargestAllocation()
    {
        largest_allocation_detail::largest = 0;
        largest_allocation_detail::watching = true;
    }
    ~LargestAllocation() { stop(); }
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    // Stops watching and gives the largest allocation seen.
    size_t stop()
    {
        largest_allocation_detail::watching = false;
        return largest_allocation_detail::largest;
    }
};
