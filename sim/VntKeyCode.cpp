#include "sim/VntKeyCode.h"

#include <QKeyEvent>

#include <cstdint>

namespace {

struct NamedKey
{
    int qtKey;
    int code;
};

constexpr NamedKey namedKeys[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},   {Qt::Key_Escape, 27},
    {Qt::Key_Delete, 127},  {Qt::Key_Left, 1100}, {Qt::Key_Up, 1101},     {Qt::Key_Right, 1102},
    {Qt::Key_Down, 1103},   {Qt::Key_PageUp, 1104}, {Qt::Key_PageDown, 1105}, {Qt::Key_Home, 1106},
    {Qt::Key_End, 1107},    {Qt::Key_Insert, 1108},
};

// The code of a named key, or 0.
int namedKeyCode(int qtKey)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return 1001 + (qtKey - Qt::Key_F1);
    for (const NamedKey& named : namedKeys)
        if (named.qtKey == qtKey)
            return named.code;
    return 0;
}

bool isAsciiAlphanumeric(int qtKey)
{
    return (qtKey >= 'A' && qtKey <= 'Z') || (qtKey >= '0' && qtKey <= '9');
}

// X11 turns Ctrl with "[", "]", "_" and the like into control characters (Ctrl+] reads
// as 29): the key's own character is the one the bindings name.
bool isControlText(const QString& text, int qtKey)
{
    const ushort first = text.at(0).unicode();
    return (first < 0x20 || first == 0x7f) && qtKey >= 0x20 && qtKey < 0x7f;
}

} // namespace

int keyEventToCode(const QKeyEvent& event)
{
    const int qtKey = event.key();
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool shift = modifiers & Qt::ShiftModifier;

    int code = 0;
    bool textKey = false;
    if (qtKey <= 255 && isAsciiAlphanumeric(qtKey)) {
        // Qt reports letters in upper case whatever Caps Lock says.
        code = shift || qtKey < 'A' ? qtKey : qtKey - 'A' + 'a';
        textKey = true;
    } else if (!event.text().isEmpty() && (modifiers & Qt::ControlModifier) && isControlText(event.text(), qtKey)) {
        code = qtKey;
        textKey = true;
    } else if (!event.text().isEmpty()) {
        QByteArray latin = event.text().left(1).toLatin1(); // "?" outside Latin-1
        code = int(int8_t(latin.at(0)));
        textKey = true;
    }
    if (int named = namedKeyCode(qtKey))
        code = named;

    if (!textKey && shift)
        code += VntKeyCode::shiftOffset;
    if (modifiers & Qt::AltModifier)
        code += VntKeyCode::altOffset;
    if (modifiers & Qt::ControlModifier)
        code += VntKeyCode::ctrlOffset;
    return code;
}
