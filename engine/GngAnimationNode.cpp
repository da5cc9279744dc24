/*
 * Maps a phase onto the node's time range and hands it to the subclass's setTime, which can store
 * its result through storeMatrix. The type set in the constructor is what findAnimationNodes
 * filters by.
 */
#include "engine/GngAnimationNode.h"

GngAnimationNode::GngAnimationNode(GngScene* scene) : GngTransform(scene)
{
    setType(GngTypeId::AnimationNode);
}

void GngAnimationNode::setPhase(double phase)
{
    // With a range of 10 to 30, phase 0.25 gives time 15, or 25 when reverse is set. Phases
    // outside 0 to 1 are not clamped.
    double x = reverse ? 1.0 - phase : phase;
    setTime(startTime() + (endTime() - startTime()) * x);
}

void GngAnimationNode::storeMatrix(const GngMatrixBase<double>& m)
{
    matrix.setFrom(m);
    dirtyBound();
}

int findAnimationNodes(GngNode* root, const std::string& word, std::vector<BtkRefPtr<GngAnimationNode>>& out)
{
    GngNodeList named;
    root->findByNamePart(word, named);
    int count = 0;
    for (const BtkRefPtr<GngNode>& node : named)
        if (node->isA(GngTypeId::AnimationNode)) {
            // The isA test above is what makes this downcast valid.
            out.push_back(static_cast<GngAnimationNode*>(node.get()));
            ++count;
        }
    return count;
}
