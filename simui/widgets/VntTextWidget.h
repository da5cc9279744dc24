// A scrolling panel of text: added texts are word-wrapped into lines (tabs move a piece to
// the next 50-pixel column of the same row), the newest line sits at the bottom and at most
// 100 rows are kept. With a scroll bar the wheel moves 18 pixels towards older lines.
// loadFile shows a plain text file, one line per row, from its beginning.
#pragma once

#include "simui/widgets/VntSlider.h"
#include "simui/widgets/VntTextItem.h"
#include "simui/widgets/VntWidget.h"

#include <string>
#include <vector>

class VntTextWidget : public VntWidget
{
public:
    enum Flags { OneLine = 1, ScrollBar = 2 };

    VntTextWidget(VntWidget* parent, float x, float y, float width, float height, int flags);

    void addText(const char* text, GngFont* font, const GngVec4f& colour, int alignment);
    // In the UI font and the widget's text colour; nothing without the font.
    void addText(const char* text, int alignment);
    // Places one line as the newest.
    void addItem(VntTextItem* item);
    void relayout();
    // False when the file cannot be read. Lines longer than 1023 bytes come in pieces.
    bool loadFile(const std::string& path);
    bool wheel(int delta, float x, float y, int modifiers) override;
    bool draw() override;

    BtkRefPtr<VntSlider> scrollBar;
    float lineSpacing = 5; // times the UI scale
    float margin = 5;      // times the UI scale
    std::vector<BtkRefPtr<VntTextItem>> lines; // newest first
    int rowLimit = 100;
    int indentStep = 50; // pixels per tab column, times the UI scale
    int flags = 0;

private:
    void addPiece(const std::string& piece, int indent, GngFont* font, const GngVec4f& colour, int alignment);
    void emitLine(const std::string& line, int indent, GngFont* font, const GngVec4f& colour, int alignment);
};
