// A drawable text at its node's place in the scene, aligned about the node's origin;
// aircraft name labels derive from it and the force display uses it. Labels are not
// stored in model files.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngFont.h"
#include "engine/GngRenderNode.h"

#include <cfloat>
#include <string>

class GngTextLabel : public GngRenderNode
{
public:
    // Horizontal: 1 right end at the origin, 4 centred, else left end. Vertical: 2 top at
    // the origin, 4 centred, else bottom.
    enum Align { AlignRight = 1, AlignTop = 2, AlignCentre = 4 };

    GngTextLabel(GngScene* scene, const std::string& text, GngFont* font);

    void accept(GngNodeVisitor& visitor) override;
    // A sphere over the text's box: radius max(w, h) / 2 about (r, h / 2, 0).
    void computeBound() override;
    void draw(GngCamera* camera, const GngMatrix& modelview) override;

    BtkRefPtr<GngFont> font;
    std::string text;
    // Beyond this distance from the eye (m) the label is not drawn.
    double maxDistance = DBL_MAX;
    int32_t hAlign = AlignCentre;
    int32_t vAlign = AlignCentre;
};
