/*
 * Sorts a group's children by squared distance from the eye and writes the order back into the
 * child list. accept only dispatches, so the visitor has to call sortChildren before it walks the
 * children.
 */
#include "engine/GngDistSortedGroup.h"

#include "engine/GngNodeVisitor.h"

#include <algorithm>

GngDistSortedGroup::GngDistSortedGroup(GngScene* scene) : GngGroup(scene)
{
    name_ = "(Sorted Group)";
}

void GngDistSortedGroup::accept(GngNodeVisitor& visitor)
{
    visitor.visitDistSortedGroup(*this);
}

void GngDistSortedGroup::sortChildren(const GngCamera* camera, const GngMatrix& modelview)
{
    GngMatrix inverse = modelview;
    inverse.invertInPlace();
    // The inverse's translation is the eye in group coordinates: a modelview that only moves by
    // (0, 0, -10) gives (0, 0, 10).
    const float eye[3] = {inverse[12], inverse[13], inverse[14]};
    SortRecord& record = records_[camera];
    record.clear();
    for (const BtkRefPtr<GngNode>& child : children_) {
        const GngBoundingSphere& sphere = child->getBound();
        const float dx = sphere.centre[0] - eye[0];
        const float dy = sphere.centre[1] - eye[1];
        const float dz = sphere.centre[2] - eye[2];
        record.emplace_back(child, double(dx * dx + dy * dy + dz * dz));
    }
    std::sort(record.begin(), record.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    // The record's references keep the children alive while their slots are overwritten.
    for (size_t i = 0; i < record.size(); ++i)
        children_[i] = record[i].first;
}
