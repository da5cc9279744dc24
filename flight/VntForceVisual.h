// A debugging aid of the panel aero model: one arrow per panel at the panel's position in
// the aircraft's frame, showing the panel's force as a white line with its x, y and z
// components in red, green and blue. Drawn unlit, untextured, without fog and over
// everything; the aero model moves it every physics step while it is shown.
#pragma once

#include "base/BtkVec3d.h"
#include "engine/GngRenderNode.h"

class VntForceVisual : public GngRenderNode
{
public:
    explicit VntForceVisual(GngScene* scene);

    // Position (m) and force to show, body axes; ignored while this arrow is hidden.
    void update(const BtkVec3d& position, const BtkVec3d& force);
    // Centred at the anchor; empty while the group above is hidden.
    void computeBound() override;
    void draw(GngCamera* camera, const GngMatrix& modelview) override;

    float anchor[3] = {0.0f, 0.0f, 0.0f}; // m, body axes
    float vector[3] = {0.0f, 0.0f, 0.0f}; // the force shown
    float scale = 0.001f;                 // m of line per unit of vector
};
