// The key codes the widgets react to. They are the program's key codes (the simulator's key
// event conversion makes them); kept here so that the toolkit needs nothing above the engine.
#pragma once

namespace VntWidgetKey {
constexpr int backspace = 8;
constexpr int enter = 13;
constexpr int escape = 27;
constexpr int deleteKey = 127;
constexpr int left = 1100;
constexpr int up = 1101;
constexpr int right = 1102;
constexpr int down = 1103;
constexpr int home = 1106;
constexpr int end = 1107;
constexpr int shift = 10000;
constexpr int alt = 100000;
constexpr int ctrl = 1000000;
} // namespace VntWidgetKey
