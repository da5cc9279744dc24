// The modal error box of the programs (no owner window, error icon, one OK button). Tests
// replace what it does with a handler that records the caption and the text instead.
#pragma once

#include <functional>
#include <string>

using VntErrorBoxHandler = std::function<void(const std::string& caption, const std::string& text)>;

// Shows the box and returns when it is closed (or hands it to the installed handler).
// Without a widget application the text goes to standard error.
void showErrorBox(const std::string& caption, const std::string& text);

// Installs a handler in place of the box (an empty one restores the box); returns the
// handler it replaces.
VntErrorBoxHandler setErrorBoxHandler(VntErrorBoxHandler handler);
