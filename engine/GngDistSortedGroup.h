// A group whose children are walked back to front: each visitor that reaches it first
// reorders the child list by decreasing distance of the children's spheres from the eye,
// so that transparent children blend far to near.
#pragma once

#include "engine/GngGroup.h"
#include "engine/GngMatrix.h"

#include <map>
#include <utility>
#include <vector>

class GngDistSortedGroup : public GngGroup
{
public:
    explicit GngDistSortedGroup(GngScene* scene);

    void accept(GngNodeVisitor& visitor) override;
    // Reorders the children, farthest first, for the eye of the modelview (the group's
    // coordinates to eye coordinates). Parent lists, bounds and display list stay.
    void sortChildren(const GngCamera* camera, const GngMatrix& modelview);

    // Per camera the children with their squared distances (m^2) of the last sort.
    using SortRecord = std::vector<std::pair<BtkRefPtr<GngNode>, double>>;
    const std::map<const GngCamera*, SortRecord>& sortRecords() const { return records_; }

private:
    std::map<const GngCamera*, SortRecord> records_;
};
