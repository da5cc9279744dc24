// The simulator's help text (help.txt of the data folder) in a scrolling window over the
// flight: tab-separated columns, indented lines 75 pixels per column.
#pragma once

#include "simui/widgets/VntTextWidget.h"
#include "simui/widgets/VntWindow.h"

#include <string>

class VntHelpWindow : public VntWindow
{
public:
    VntHelpWindow(float x, float y, float width, float height);
    ~VntHelpWindow() override;

    // The whole file, scrolled to its first line; false when it cannot be opened.
    bool loadText(const char* path);

    BtkRefPtr<VntTextWidget> text;
};
