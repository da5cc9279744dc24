// Several versions of one model, most detailed first; the visitors draw the one whose
// minimum metric (size of a screen pixel at the group's distance) is the largest at or
// below the current metric.
#pragma once

#include "engine/GngGroup.h"

struct GngLODEntry
{
    BtkRefPtr<GngNode> child;
    double minimum = 0; // smallest metric (model units per pixel) at which it is drawn
};

class GngLODGroup : public GngGroup
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::LODGroup; }

    explicit GngLODGroup(GngScene* scene);

    void accept(GngNodeVisitor& visitor) override;
    GngNode* findByName(const std::string& name) override;
    bool read(GngObjectIO& io) override;
    bool write(GngObjectIO& io) override;
    // Each child gets an entry with minimum 0; entries stay sorted by minimum.
    void addChild(GngNode* node) override;
    bool removeChild(GngNode* node) override;

    // The child to draw at a metric, or null for an empty group.
    GngNode* selectChild(double metric) const;
    // Sets the minimum of the first entry of the child and sorts again; false when the
    // node has no entry.
    bool setMinimum(GngNode* node, double minimum);
    void sortEntries();

    const std::vector<GngLODEntry>& entries() const { return entries_; }
    // When 0 or more, the entry chosen whatever the metric.
    int32_t forcedIndex = -1;

private:
    std::vector<GngLODEntry> entries_;
};
