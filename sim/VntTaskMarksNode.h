// The 3D task marks as the flight screen places them: a node of the earth-centred part
// of the scene, rebuilt for the view aircraft's task and hidden while not wanted. The
// in-simulator interface's task marks implement it; the flight services create it.
#pragma once

#include "engine/GngGroup.h"

class VntTask;

class VntTaskMarksNode : public GngGroup
{
public:
    explicit VntTaskMarksNode(GngScene* scene) : GngGroup(scene) { setName("Task marks"); }
    virtual void rebuild(const VntTask& task) = 0;
};

// Null implementation: an empty group until the in-simulator interface draws the marks.
class VntNullTaskMarks : public VntTaskMarksNode
{
public:
    using VntTaskMarksNode::VntTaskMarksNode;
    void rebuild(const VntTask&) override {}
};
