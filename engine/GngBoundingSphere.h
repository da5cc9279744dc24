// A bounding sphere (radius, centre) in the coordinates of a node's parents; a radius of
// 0 means empty, and an empty sphere adds nothing to a merge.
#pragma once

#include "engine/GngMatrix.h"

struct GngBoundingSphere
{
    float radius = 0;
    float centre[3] = {0, 0, 0};

    bool empty() const { return radius == 0; }

    // Grows this sphere to hold the other one as well.
    void merge(const GngBoundingSphere& other);

    // Centre through the matrix (with the division by w); radius times the longest of
    // the matrix's three axis vectors.
    void transform(const GngMatrix& matrix);
};
