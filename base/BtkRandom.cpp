/*
 * Wraps one process-wide generator, first seeded with 1; a single mutex guards both its state and
 * the reseed count, so concurrent callers draw from one sequence.
 */
#include "base/BtkRandom.h"

#include <mutex>

namespace {
std::mutex randomMutex;
uint32_t generation = 0;
BtkRandom& processRandom()
{
    static BtkRandom random(1);
    return random;
}
} // namespace

namespace Btk {

int rand()
{
    std::lock_guard<std::mutex> lock(randomMutex);
    return processRandom().next();
}

void srand(uint32_t seed)
{
    std::lock_guard<std::mutex> lock(randomMutex);
    processRandom().seed(seed);
    ++generation;
}

uint32_t seedGeneration()
{
    std::lock_guard<std::mutex> lock(randomMutex);
    return generation;
}

} // namespace Btk
