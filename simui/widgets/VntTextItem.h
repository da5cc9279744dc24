// One measured line of text placed inside a parent widget: the lines of text windows and
// text widgets. x, y are the left end of the baseline from the parent's bottom-left corner.
#pragma once

#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"
#include "engine/GngFont.h"
#include "engine/GngVec4f.h"

#include <string>

class VntWidget;

class VntTextItem : public BtkObject
{
public:
    // Measures the text; the height is at least that of a capital "X" in the font.
    VntTextItem(VntWidget* parent, const std::string& text, GngFont* font, const GngVec4f& colour, int alignment);

    virtual void draw();

    GngVec4f colour;
    BtkRefPtr<GngFont> font;
    std::string text; // UTF-8
    float width = 0;  // pixels
    float height = 0; // pixels
    float x = 0;
    float y = 0;
    int alignment = 0; // 0 left, 1 centred, 2 right
    VntWidget* parent = nullptr;
    int indent = 0; // tab column in a text widget
};
