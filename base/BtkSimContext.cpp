/*
 * Hands out the installed context or a lazily built null one. The release store and acquire load
 * let readers see everything written to the context before its installation.
 */
#include "base/BtkSimContext.h"

#include <atomic>

namespace {
BtkNullSimContext& nullContext()
{
    static BtkNullSimContext context;
    return context;
}
std::atomic<BtkSimContext*> installed{nullptr};
} // namespace

BtkSimContext::~BtkSimContext() = default;

BtkSimContext& BtkSimContext::current()
{
    BtkSimContext* context = installed.load(std::memory_order_acquire);
    return context ? *context : nullContext();
}

void BtkSimContext::install(BtkSimContext* context)
{
    installed.store(context, std::memory_order_release);
}
