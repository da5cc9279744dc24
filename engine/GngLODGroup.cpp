/*
 * Chooses one child of a group by comparing a metric with a minimum kept for each child. The
 * minimums live in entries_, a table beside the group's own child list, and selectChild() relies
 * on that table being sorted by ascending minimum. Whatever adds an entry or changes a minimum
 * therefore sorts again before it returns successfully.
 */
#include "engine/GngLODGroup.h"

#include "engine/GngNodeVisitor.h"
#include "engine/GngObjectIO.h"

#include <algorithm>

GngLODGroup::GngLODGroup(GngScene* scene) : GngGroup(scene)
{
    setType(GngTypeId::LODGroup);
    name_ = "(LODGroup)";
}

void GngLODGroup::accept(GngNodeVisitor& visitor)
{
    visitor.visitLODGroup(*this);
}

void GngLODGroup::sortEntries()
{
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const GngLODEntry& a, const GngLODEntry& b) { return a.minimum < b.minimum; });
}

void GngLODGroup::addChild(GngNode* node)
{
    GngGroup::addChild(node);
    // A new child starts at minimum 0, and the stable sort puts it behind entries that already
    // have 0.
    entries_.push_back({node, 0.0});
    sortEntries();
}

bool GngLODGroup::removeChild(GngNode* node)
{
    if (!GngGroup::removeChild(node))
        return false;
    // The occurrence removed may have been in a nested group: the table loses an entry
    // only when it now has more entries for the node than the group has child entries.
    auto isNode = [node](const BtkRefPtr<GngNode>& child) { return child.get() == node; };
    auto entryIsNode = [node](const GngLODEntry& e) { return e.child.get() == node; };
    long ownEntries = std::count_if(children_.begin(), children_.end(), isNode);
    long tableEntries = std::count_if(entries_.begin(), entries_.end(), entryIsNode);
    // With several entries for the node, the one with the lowest minimum goes, as the table is
    // sorted.
    if (tableEntries > ownEntries)
        entries_.erase(std::find_if(entries_.begin(), entries_.end(), entryIsNode));
    return true;
}

GngNode* GngLODGroup::findByName(const std::string& name)
{
    if (name_ == name)
        return this;
    // Searches in table order, so among equal names the child with the lower minimum is found
    // first.
    for (const GngLODEntry& entry : entries_)
        if (GngNode* found = entry.child->findByName(name))
            return found;
    return nullptr;
}

GngNode* GngLODGroup::selectChild(double metric) const
{
    // A forced index counts in sorted order and overrides the metric; past the end it selects
    // nothing.
    if (forcedIndex >= 0)
        return size_t(forcedIndex) < entries_.size() ? entries_[size_t(forcedIndex)].child.get() : nullptr;
    if (entries_.empty())
        return nullptr;
    // Searches from the highest minimum down. With minimums 0, 10 and 50, a metric of 30 fails at
    // 50 and selects the entry at 10. Entry 0 is the fallback even when the metric is below its
    // minimum; stopping at 1 also keeps the unsigned i from wrapping.
    for (size_t i = entries_.size() - 1; i >= 1; --i)
        if (entries_[i].minimum <= metric)
            return entries_[i].child.get();
    return entries_[0].child.get();
}

bool GngLODGroup::setMinimum(GngNode* node, double minimum)
{
    for (GngLODEntry& entry : entries_)
        if (entry.child.get() == node) {
            entry.minimum = minimum;
            // Sorting moves the entries that the loop is walking over, so the method returns at
            // once.
            sortEntries();
            return true;
        }
    return false;
}

bool GngLODGroup::read(GngObjectIO& io)
{
    if (!GngNode::read(io) || !readBody(io))
        return false;
    size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        double minimum = 0;
        uint32_t id = 0;
        if (!io.readF64(minimum) || !io.readU32(id))
            return false;
        // Each record names its child by id, so it is matched by object and not by position; an id
        // without an entry is passed over.
        GngObject* object = io.lookup(id);
        for (GngLODEntry& entry : entries_)
            if (object && entry.child.get() == object) {
                entry.minimum = minimum;
                break;
            }
    }
    sortEntries();
    return true;
}

bool GngLODGroup::write(GngObjectIO& io)
{
    GngNode::write(io);
    writeBody(io);
    // These records follow the body, where read() expects them, one per table entry.
    for (const GngLODEntry& entry : entries_) {
        io.writeF64(entry.minimum);
        io.writeI32(io.writtenId(entry.child.get()));
    }
    return true;
}
