/*
 * Checks how a Qt key press becomes the single integer that key bindings use. Each table row gives
 * a key, its modifiers and its text with the expected code, and one loop builds the event and
 * converts it. Ctrl adds 1000000, Alt 100000 and Shift 10000 to a character's value or to a named
 * key's number, such as 1001 for F1. The events are made by hand, so no window or X server takes
 * part.
 */
#include "sim/VntKeyCode.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    // The text the event carries. It matters as well as the key, since Ctrl can turn it into a
    // control character.
    QString text;
    int code;
};

TEST(KeyCode, EventsGiveTheProgramsCodes)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                                alt = Qt::AltModifier;
    // Ctrl+Shift+Up is 1000000 + 10000 + 1101 = 1011101. A typed character already reflects Shift,
    // so Shift+a is 65 with no offset added. The e acute is 233 in Latin-1 and comes out as a
    // signed byte, 233 - 256 = -23.
    const Case cases[] = {
        {"a", Qt::Key_A, none, "a", 97},
        {"Shift+a", Qt::Key_A, shift, "A", 65},
        {"Caps Lock a (upper-case text, no Shift)", Qt::Key_A, none, "A", 97},
        {"Ctrl+a", Qt::Key_A, ctrl, "\x01", 1000097},
        {"Ctrl+Shift+a", Qt::Key_A, ctrl | shift, "\x01", 1000065},
        {"digit 7", Qt::Key_7, none, "7", 55},
        // X11 sends Ctrl with these as control characters; the bindings name the key.
        {"Ctrl+] as X11 sends it", Qt::Key_BracketRight, ctrl, "\x1d", 1000093},
        {"Ctrl+[ as X11 sends it", Qt::Key_BracketLeft, ctrl, "\x1b", 1000091},
        {"Ctrl+Shift+- as X11 sends it", Qt::Key_Underscore, ctrl | shift, "\x1f", 1000095},
        {"Ctrl+Backslash as X11 sends it", Qt::Key_Backslash, ctrl, "\x1c", 1000092},
        {"Ctrl+, keeps its text", Qt::Key_Comma, ctrl, ",", 1000044},
        {"Ctrl+< through Shift keeps its text", Qt::Key_Less, ctrl | shift, "<", 1000060},
        {"Ctrl+Space", Qt::Key_Space, ctrl, QString(QChar(0)), 1000032},
        {"Ctrl+Return stays the named key", Qt::Key_Return, ctrl, "\r", 1000013},
        {"Shift+7 gives the layout's character", Qt::Key_Slash, shift, "/", 47},
        {"F1", Qt::Key_F1, none, "", 1001},
        {"F12", Qt::Key_F12, none, "", 1012},
        {"Shift+F1", Qt::Key_F1, shift, "", 11001},
        {"Alt+F1", Qt::Key_F1, alt, "", 101001},
        {"Alt+F4", Qt::Key_F4, alt, "", 101004},
        {"Shift+Left", Qt::Key_Left, shift, "", 11100},
        {"Ctrl+Shift+Up", Qt::Key_Up, ctrl | shift, "", 1011101},
        {"Page Down", Qt::Key_PageDown, none, "", 1105},
        {"Insert", Qt::Key_Insert, none, "", 1108},
        {"Space", Qt::Key_Space, none, " ", 32},
        {"Shift+Space stays text", Qt::Key_Space, shift, " ", 32},
        {"Tab", Qt::Key_Tab, none, "\t", 9},
        {"Escape", Qt::Key_Escape, none, "\x1b", 27},
        {"Return", Qt::Key_Return, none, "\r", 13},
        {"keypad Enter", Qt::Key_Enter, none, "\r", 13},
        {"Shift+Backspace with text gets no Shift", Qt::Key_Backspace, shift, "\b", 8},
        {"Shift+Delete without text gets Shift", Qt::Key_Delete, shift, "", 10127},
        {"e acute", Qt::Key_Eacute, none, QString::fromUtf8("é"), -23},
        {"outside Latin-1 gives ?", Qt::Key_unknown, none, QString::fromUtf8("€"), 63},
        // A modifier's own press comes with the state before it; Qt adds the key's modifier.
        {"Ctrl alone", Qt::Key_Control, none, "", 1000000},
        {"Shift alone", Qt::Key_Shift, none, "", 10000},
        {"Alt pressed with Ctrl held", Qt::Key_Alt, ctrl, "", 1100000},
    };
    for (const Case& c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
        // The row's description goes into the failure message, because many rows share the same
        // key.
        EXPECT_EQ(keyEventToCode(event), c.code) << c.what;
    }
}

} // namespace
