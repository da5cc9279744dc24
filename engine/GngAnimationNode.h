// A transform whose matrix follows one scalar, the node's time; owners drive it by a
// time in the node's own units or by a phase from 0 to 1 across its time range.
#pragma once

#include "engine/GngTransform.h"

class GngAnimationNode : public GngTransform
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::AnimationNode; }

    explicit GngAnimationNode(GngScene* scene);

    // setTime(start + (end - start) x phase), with 1 - phase when reverse is set.
    virtual void setPhase(double phase);
    // The fraction f (0 to 1) of the way from start to end, from the end when reverse is
    // set: the name the aircraft and instrument code use for setPhase.
    void setFraction(double f) { setPhase(f); }
    virtual void setTime(double t) = 0;
    virtual double startTime() const = 0;
    virtual double endTime() const = 0;
    // The time of the current matrix.
    virtual double time() const = 0;

    bool reverse = false;

protected:
    // Stores a matrix computed in double precision as the transform's and flags the bound.
    void storeMatrix(const GngMatrixBase<double>& m);
};

// Appends every animation node below root whose name contains word; returns the count.
int findAnimationNodes(GngNode* root, const std::string& word, std::vector<BtkRefPtr<GngAnimationNode>>& out);
