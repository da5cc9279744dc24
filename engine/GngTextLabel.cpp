/*
 * Measures a text with its font, derives a bounding sphere from the size, and draws the text
 * shifted according to its alignment. Both computeBound and draw ask the font for the size afresh,
 * so neither depends on the other having run.
 */
#include "engine/GngTextLabel.h"

#include "engine/GngGL2DCalls.h"
#include "engine/GngNodeVisitor.h"

#include <algorithm>

GngTextLabel::GngTextLabel(GngScene* scene, const std::string& labelText, GngFont* labelFont)
    : GngRenderNode(scene), font(labelFont), text(labelText)
{
    name_ = "(Text Label)";
    boundDirty = true;
}

void GngTextLabel::accept(GngNodeVisitor& visitor)
{
    visitor.visitTextLabel(*this);
}

void GngTextLabel::computeBound()
{
    int w = 0, h = 0;
    if (font)
        font->getTextSize(text.c_str(), w, h);
    float r = float(std::max(w, h)) / 2;
    // A text 100 wide and 20 high gets radius 50 and centre (50, 10, 0); without a font everything
    // is 0.
    bound.radius = r;
    bound.centre[0] = r;
    bound.centre[1] = float(h) / 2;
    bound.centre[2] = 0;
    dirtyBound();
    // Cleared after dirtyBound, so the flag ends false whatever that call does to it.
    boundDirty = false;
}

void GngTextLabel::draw(GngCamera*, const GngMatrix&)
{
    if (!font)
        return;
    GngGLCalls::pushMatrix();
    int w = 0, h = 0;
    font->getTextSize(text.c_str(), w, h);
    // For width 100 the shift is -100 with AlignRight, -50 with AlignCentre and 0 for any other
    // value.
    float x = hAlign == AlignRight ? -float(w) : hAlign == AlignCentre ? -float(w) / 2 : 0;
    float y = vAlign == AlignTop ? -float(h) : vAlign == AlignCentre ? -float(h) / 2 : 0;
    // Raster fonts start at the origin's raster position whatever the alignment.
    if (font->mode() == GngFont::Bitmap || font->mode() == GngFont::Pixmap)
        GngGLCalls::rasterPos3f(0, 0, 0);
    else
        GngGLCalls::translatef(x, y, 0);
    font->render(text.c_str());
    GngGLCalls::popMatrix();
}
