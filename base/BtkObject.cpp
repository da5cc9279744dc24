/*
 * Drops references atomically; the release that takes the count from 1 to 0 asks canDelete()
 * before deleting.
 */
#include "base/BtkObject.h"

BtkObject::~BtkObject() = default;

bool BtkObject::canDelete()
{
    return true;
}

void BtkObject::unref() const
{
    if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        auto* self = const_cast<BtkObject*>(this);
        if (self->canDelete())
            delete self;
    }
}
