/*
 * Turns text into measured lines, stacks them from the bottom up and draws them through a clip
 * box. Text passes from addText through addPiece, which wraps words, and emitLine to addItem,
 * which puts the item at the front of the list and calls relayout. That pass sets the baselines,
 * applies the row limit and sets up the scroll bar, whose value draw takes as the offset. Wrapping
 * uses the width at the time of adding, so a later change of width does not wrap old lines again.
 */
#include "simui/widgets/VntTextWidget.h"

#include "base/BtkFileUtils.h"
#include "engine/GngDraw2D.h"
#include "engine/GngGL2DCalls.h"
#include "engine/GngSceneGL.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr size_t longestLine = 1023; // bytes per row read from a file

std::vector<std::string> split(const std::string& text, char separator)
{
    // Empty parts are kept, so the result has one part more than there are separators: two tabs in
    // a row give an empty middle part, and an empty text gives one empty part.
    std::vector<std::string> parts;
    size_t begin = 0;
    for (;;) {
        size_t at = text.find(separator, begin);
        parts.push_back(text.substr(begin, at == std::string::npos ? std::string::npos : at - begin));
        if (at == std::string::npos)
            return parts;
        begin = at + 1;
    }
}

// The first longestLine bytes of the line, never cut before a UTF-8 continuation byte.
std::string lineHead(const std::string& line)
{
    size_t length = std::min(longestLine, line.size());
    // Example: in a line of 2000 bytes with a three-byte character at offsets 1022 to 1024, byte
    // 1023 is a continuation, so the cut moves back to 1022.
    while (length < line.size() && length > 1 && (static_cast<unsigned char>(line[length]) & 0xC0) == 0x80)
        --length;
    return line.substr(0, length);
}

} // namespace

VntTextWidget::VntTextWidget(VntWidget* parentWidget, float x, float y, float w, float h, int widgetFlags)
    : VntWidget(parentWidget, x, y, w, h), flags(widgetFlags)
{
    if (!(flags & ScrollBar))
        return;
    float s = float(scale());
    scrollBar = new VntSlider(this, w - 8 * s, h / 2 - 12 * s, 10 * s, h - 24 * s, 0);
    scrollBar->minimum = 0;
    scrollBar->maximum = 0;
    scrollBar->setHandleSize(1);
    scrollBar->setFraction(0);
}

void VntTextWidget::addText(const char* text, int alignment)
{
    if (font())
        addText(text, font(), textColor, alignment);
}

void VntTextWidget::addText(const char* text, GngFont* lineFont, const GngVec4f& colour, int alignment)
{
    std::string whole = text ? text : "";
    if (flags & OneLine) {
        addItem(new VntTextItem(this, whole, lineFont, colour, alignment));
        return;
    }
    std::vector<std::string> pieces = split(whole, '\t');
    for (size_t column = 0; column < pieces.size(); ++column)
        addPiece(pieces[column], int(column), lineFont, colour, alignment);
}

void VntTextWidget::addPiece(const std::string& piece, int indent, GngFont* lineFont, const GngVec4f& colour,
                             int alignment)
{
    float s = float(scale());
    float room = width - 2 * margin * s - 24 * s;
    std::string line;
    for (const std::string& word : split(piece, ' ')) {
        std::string candidate = line + word + " ";
        float candidateWidth = 0, candidateHeight = 0;
        if (lineFont)
            lineFont->getTextSize(candidate.c_str(), candidateWidth, candidateHeight);
        // At scale 1 a width of 400 leaves 400 - 10 - 24 = 366 pixels, of which column 1 can use
        // 316. The word that does not fit starts the next line at column 0; a word wider than the
        // room is not broken.
        if (indent * indentStep * s + candidateWidth > room) {
            emitLine(line, indent, lineFont, colour, alignment);
            line.clear();
            indent = 0;
        }
        line += word + " ";
    }
    emitLine(line, indent, lineFont, colour, alignment);
}

void VntTextWidget::emitLine(const std::string& line, int indent, GngFont* lineFont, const GngVec4f& colour,
                             int alignment)
{
    BtkRefPtr<VntTextItem> item = new VntTextItem(this, line, lineFont, colour, alignment);
    item->indent = indent;
    addItem(item.get());
}

void VntTextWidget::addItem(VntTextItem* item)
{
    // Takes a reference before anything else, as the item may come straight from new. The widening
    // below must precede the placing, which uses the width.
    BtkRefPtr<VntTextItem> held = item;
    float s = float(scale());
    if ((flags & OneLine) && width < item->width + 2 * margin * s)
        width = item->width + 2 * margin * s;
    if (item->alignment == 2)
        item->x = width - item->width - margin * s;
    else if (item->alignment == 1)
        item->x = width / 2 - item->width / 2;
    else
        item->x = item->indent * indentStep * s + margin * s;
    lines.insert(lines.begin(), held);
    relayout();
}

void VntTextWidget::relayout()
{
    float s = float(scale());
    float lineY = (margin + 4) * s;
    int rows = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        VntTextItem& line = *lines[i];
        line.y = lineY;
        // Pieces of a row were added left to right, so the list holds the later columns first.
        // They take the current baseline without moving it; the column 0 piece that follows shares
        // it and ends the row.
        if (line.indent > 0)
            continue;
        if (++rows > rowLimit) {
            lines.erase(lines.begin() + long(i), lines.end());
            break;
        }
        lineY += line.height + lineSpacing * s;
    }
    if (!scrollBar)
        return;
    float overflow = lineY - (height - margin);
    if (overflow <= 0) {
        scrollBar->setHandleSize(1);
        return;
    }
    scrollBar->minimum = 0;
    scrollBar->maximum = overflow;
    // An overflow of 450 pixels gives a handle of half the track; from 810 on it stays at 0.1.
    // Going back to fraction 0 shows the newest line after an add.
    scrollBar->setHandleSize(std::max(0.1f, 1 - overflow / 18 / 50));
    scrollBar->setFraction(0);
}

bool VntTextWidget::loadFile(const std::string& path)
{
    std::string text;
    if (!Btk::readFile(path, text)) // a regular file of a bounded size only
        return false;
    if (!text.empty())
        for (const std::string& line : split(text, '\n')) {
            addText(lineHead(line).c_str(), 0);
            if (line.size() > longestLine)
                break; // an over-long line is read in part and ends the file
        }
    // Has to come after the lines are added, since relayout puts the fraction back to 0; at 1 the
    // oldest kept row is in view.
    if (scrollBar)
        scrollBar->setFraction(1);
    return true;
}

bool VntTextWidget::wheel(int delta, float mx, float my, int modifiers)
{
    storeMouse(mx, my);
    if (!scrollBar || scrollBar->handleSize == 1)
        return false;
    float v = scrollBar->value();
    scrollBar->setValue(delta < 1 ? v - 18 : v + 18);
    return true;
}

bool VntTextWidget::draw()
{
    float s = float(scale());
    GngVec4f c = backgroundColor;
    for (int i = 0; i < 4; ++i)
        c[i] *= 0.5f;
    float iw = std::max(0.0f, width - 2 * margin * s), ih = std::max(0.0f, height - 2 * margin * s);
    float r = margin * s;
    float offset = 0, clipWidth = iw;
    vntTexturing(false);
    applyColor(c);
    if (scrollBar) {
        drawRoundedRect(x() - 12 * s, y(), iw - 24 * s, ih, r, 15);
        scrollBar->draw();
        clipWidth = iw - 24 * s;
        offset = scrollBar->value();
    } else {
        drawRoundedRect(x(), y(), iw, ih, r, 15);
    }
    // The scissor box is in window pixels and ignores the modelview matrix, so the translation
    // below moves the text but not the box. A negative size would be a GL error, hence the clamps.
    GngGLCalls::scissor(GLint(std::floor(x() - iw / 2)), GLint(std::floor(y() - ih / 2)),
                        GLsizei(std::max(0.0f, clipWidth)), GLsizei(ih));
    vntTexturing(true);
    vntLineSmooth(true);
    GngGLCalls::enable(GL_SCISSOR_TEST);
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::pushMatrix();
    GngGLCalls::translatef(0, -offset, 0);
    for (const BtkRefPtr<VntTextItem>& line : lines)
        line->draw();
    GngGLCalls::popMatrix();
    GngGLCalls::disable(GL_SCISSOR_TEST);
    return true;
}
