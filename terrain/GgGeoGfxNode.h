// A transform that places its children at a latitude, longitude and altitude with a
// heading, pitch and roll. Its earth-centred position stays fixed while the render origin
// moves, so the matrix (position - render origin, then the attitude) is rebuilt on every
// traversal. Positions lie on the sphere of radius 6378000 m.
#pragma once

#include "engine/GngMatrix.h"
#include "engine/GngTransform.h"

class GgGeoGfxNode : public GngTransform
{
public:
    // Orientation mode 2 turns the children into the local north-east-down frame of the
    // position; any other mode leaves the local frame the identity.
    static constexpr int32_t LocalFrameMode = 2;

    GgGeoGfxNode(GngScene* scene, int32_t orientationMode);
    ~GgGeoGfxNode() override;

    // Rebuilds the matrix when due, then flags it due again: never culled here, and every
    // pass sees the matrix of the current render origin.
    bool cullTest(GngCamera* camera, const GngMatrix& modelview) override;
    void computeBound() override;

    // position and localFrame from latitude, longitude and altitude.
    void calcPosition();
    // attitude from heading, pitch and roll.
    void calcAttitude();
    // Matrix = translation(position - render origin) x transpose(attitude x localFrame).
    void updateMatrix();

    GngMatrix attitude;
    // Turns an earth-centred vector into north, east and down components.
    GngMatrix localFrame;
    double position[3] = {0, 0, 0}; // m, earth-centred
    int32_t orientationMode;
    double latitude = 0, longitude = 0; // degrees
    double altitude = 0;                // m above the sphere
    double heading = 0, pitch = 0, roll = 0; // degrees
    bool positionDirty = true, attitudeDirty = true, matrixDirty = true;
};
