// The program's key codes: every key event becomes one integer before it reaches a screen,
// and the keyboard bindings name keys by the same codes.
//   printable keys: the character (letters lower case unless Shift is held); characters
//     128..255 of Latin-1 give negative codes, others the code of "?"
//   Backspace 8, Enter 13, Esc 27, Delete 127, F1..F12 1001..1012, Left 1100, Up 1101,
//   Right 1102, Down 1103, Page Up 1104, Page Down 1105, Home 1106, End 1107, Insert 1108
//   Shift +10000 (only keys without text), Alt +100000, Ctrl +1000000
#pragma once

class QKeyEvent;

namespace VntKeyCode {
constexpr int shiftOffset = 10000;
constexpr int altOffset = 100000;
constexpr int ctrlOffset = 1000000;
} // namespace VntKeyCode

int keyEventToCode(const QKeyEvent& event);
