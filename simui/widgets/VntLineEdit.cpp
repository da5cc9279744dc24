/*
 * Edits one line of text held as UTF-16 and draws it with a block over the character at the
 * cursor. Text enters and leaves as UTF-8; keyPress changes text and cursor, and draw reads both.
 * unitsBefore and unitsAt give every cursor step and deletion its length, which keeps surrogate
 * pairs whole.
 */
#include "simui/widgets/VntLineEdit.h"

#include "engine/GngDraw2D.h"
#include "engine/GngSceneGL.h"
#include "simui/widgets/VntWidgetKeys.h"

#include <QString>

#include <algorithm>

namespace {

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::string toUtf8(const std::u16string& text)
{
    return QString::fromStdU16String(text).toStdString();
}

} // namespace

VntLineEdit::VntLineEdit(VntWidget* parentWidget, float x, float y, float w, float h)
    : VntWidget(parentWidget, x, y, w, h)
{
    for (int i = 0; i < 4; ++i)
        backgroundColor[i] *= 0.5f;
}

void VntLineEdit::setText(const std::string& newText)
{
    text = QString::fromStdString(newText).toStdU16String();
    cursor = int(text.size());
}

std::string VntLineEdit::textUtf8() const
{
    return toUtf8(text);
}

// Returns 0 at the start of the text, 2 after a surrogate pair and otherwise 1. The index must not
// exceed the text's length.
int VntLineEdit::unitsBefore(int index) const
{
    if (index <= 0)
        return 0;
    // With one pair as the whole text, index 2 sees the low half at 1 and the high half at 0, so
    // Backspace removes both.
    if (index >= 2 && isLowSurrogate(text[size_t(index - 1)]) && isHighSurrogate(text[size_t(index - 2)]))
        return 2;
    return 1;
}

int VntLineEdit::unitsAt(int index) const
{
    if (index >= int(text.size()))
        return 0;
    if (index + 1 < int(text.size()) && isHighSurrogate(text[size_t(index)]) && isLowSurrogate(text[size_t(index + 1)]))
        return 2;
    return 1;
}

bool VntLineEdit::keyPress(float kx, float ky, int code, const std::string& keyText)
{
    // Both text and cursor are public, so an owner may have shortened the text since the last key;
    // erase and insert throw on a position past the end.
    cursor = std::clamp(cursor, 0, int(text.size()));
    switch (code) {
    case VntWidgetKey::backspace: {
        int units = unitsBefore(cursor);
        // Moving the cursor first makes it the start of the range to erase; at the start of the
        // text units is 0 and nothing goes.
        cursor -= units;
        text.erase(size_t(cursor), size_t(units));
        return true;
    }
    case VntWidgetKey::enter: {
        std::string entered = toUtf8(text);
        // The handler runs before the text is cleared, so whatever it puts in the field with
        // setText is wiped by the lines below.
        textEntered(entered);
        cursor = 0;
        text.clear();
        return true;
    }
    case VntWidgetKey::deleteKey:
        text.erase(size_t(cursor), size_t(unitsAt(cursor)));
        return true;
    case VntWidgetKey::left:
        cursor -= unitsBefore(cursor);
        return true;
    case VntWidgetKey::right:
        cursor += unitsAt(cursor);
        return true;
    case VntWidgetKey::home:
        cursor = 0;
        return true;
    case VntWidgetKey::end:
        cursor = int(text.size());
        return true;
    default:
        break;
    }
    // A key with neither an edit action nor text is reported as unused.
    if (keyText.empty())
        return false;
    std::u16string inserted = QString::fromStdString(keyText).toStdU16String();
    text.insert(size_t(cursor), inserted);
    cursor += int(inserted.size());
    return true;
}

void VntLineEdit::textEntered(const std::string& entered)
{
    if (output && !entered.empty())
        output->addText(entered.c_str(), 0);
}

bool VntLineEdit::draw()
{
    float s = float(scale());
    float m = margin * s;
    vntLineSmooth(true);
    vntTexturing(false);
    applyBackgroundColor();
    drawRoundedRect(x(), y(), std::max(0.0f, width - 2 * m), std::max(0.0f, height - 2 * m), m, 15);
    GngFont* ui = font();
    if (!ui)
        return true;
    float a = ui->ascender(), d = ui->descender();
    float left = x() - width / 2 + 2 * m;
    float baseline = y() - (a + d) / 2;
    vntTexturing(true);
    std::string whole = toUtf8(text);
    drawText(left, baseline, whole.c_str());
    // The width of 8 serves when no character lies under the cursor, in an empty field or at the
    // end of the text.
    float start = left, block = 8;
    std::string under;
    if (!text.empty()) {
        cursor = std::clamp(cursor, 0, int(text.size()));
        // The block starts where the text before the cursor ends, measured with the same font.
        start += ui->advance(toUtf8(text.substr(0, size_t(cursor))).c_str());
        if (int units = unitsAt(cursor)) {
            under = toUtf8(text.substr(size_t(cursor), size_t(units)));
            block = ui->advance(under.c_str());
        }
    }
    vntTexturing(false);
    applyTextColor();
    float half = (a + d + 2) / 2;
    GngGLCalls::begin(GL_QUADS);
    GngGLCalls::vertex2f(start + 1, y() - half);
    GngGLCalls::vertex2f(start + block + 1, y() - half);
    GngGLCalls::vertex2f(start + block + 1, y() + half);
    GngGLCalls::vertex2f(start + 1, y() + half);
    GngGLCalls::end();
    // The block has covered this character, so it is drawn again in the background colour; a space
    // has nothing to show.
    if (!under.empty() && under != " ") {
        vntTexturing(true);
        GngVec4f inverted = backgroundColor;
        for (int i = 0; i < 3; ++i)
            inverted[i] *= opacity;
        // Alpha comes from the opacity alone, not from the background's own alpha, which the
        // constructor halved.
        inverted[3] = opacity;
        drawTextInColor(start, baseline, under.c_str(), inverted);
    }
    return true;
}
