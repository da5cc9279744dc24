// One tree of a tree tile: its place as 16-bit fractions of the tile, its elevation, its
// random size and turn, its type, and the cached matrix that puts it (model or billboard)
// relative to the tile's centre.
#pragma once

#include <cstdint>

class GgForestGen;
class GngMatrix;

struct GgTreeInstance
{
    explicit GgTreeInstance(uint8_t treeType = 0);

    // Recomputes the matrix for an eye at (eyeLat, eyeLon) degrees: beyond
    // impostorDistance (flat metres) the billboard turned towards the eye, else the model
    // turned by its own angle. offset: tree minus tile centre, earth axes (m); rowOrder
    // stores the rows one after the other (for the vertex program).
    void computeMatrix(const GngMatrix& tileFrame, const float offset[3], double lat, double lon, double eyeLat,
                       double eyeLon, double impostorDistance, bool rowOrder);
    // One indexed draw of the model or billboard, counted into the matching counter.
    void draw(const GgForestGen& forest, int32_t& billboardCount, int32_t& modelCount) const;

    uint16_t latFraction = 0, lonFraction = 0; // 0 at lat0 / lon0, 65535 at lat1 / lon1
    int16_t elevation = 0;                     // m
    uint8_t scaleByte = 0, rotationByte = 0;
    float matrix[16];
    uint8_t type;
    uint8_t billboard = 0;
};
