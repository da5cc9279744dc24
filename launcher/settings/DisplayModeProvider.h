// Where the graphics page gets the full-screen modes: every mode of every display, as the
// platform lists them. The product asks SDL2 (Qt 5 knows only each screen's current mode);
// tests install a fixed list.
#pragma once

#include <vector>

struct DisplayMode
{
    int width = 0;   // pixels
    int height = 0;  // pixels
    int depth = 0;   // bits per pixel
    int refresh = 0; // Hz, 0 when the platform does not say
};

class DisplayModeProvider
{
public:
    virtual ~DisplayModeProvider() = default;
    virtual std::vector<DisplayMode> modes() = 0;

    // The installed provider, the SDL2 one when none is.
    static DisplayModeProvider& current();
    // Installs a provider (null restores SDL2's); returns the one it replaces, null for SDL2's.
    static DisplayModeProvider* install(DisplayModeProvider* provider);
};
