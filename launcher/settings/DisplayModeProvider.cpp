/*
 * Lists full-screen modes by starting SDL's video subsystem just for the query, behind a
 * replaceable provider pointer that falls back to a static SDL provider.
 */
#include "launcher/settings/DisplayModeProvider.h"

#include "base/BtkLogger.h"

#include <SDL.h>

namespace {

class SdlDisplayModes : public DisplayModeProvider
{
public:
    std::vector<DisplayMode> modes() override
    {
        std::vector<DisplayMode> list;
        // Set before the init, because SDL reads this hint while it starts up.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // the launcher ends on them itself
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            logWarning() << "Display modes: " << SDL_GetError();
            return list;
        }
        for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
            for (int i = 0; i < SDL_GetNumDisplayModes(display); ++i) {
                SDL_DisplayMode mode;
                if (SDL_GetDisplayMode(display, i, &mode) != 0)
                    continue;
                // SDL counts the padding byte of 8-8-8 formats out of the bits; a 4-byte
                // pixel is what other platforms call a 32-bit mode.
                const int bytes = SDL_BYTESPERPIXEL(mode.format);
                // For example, SDL's RGB888 has 24 bits in 4 bytes and is listed as 32, while
                // RGB565 takes 2 bytes and stays 16.
                const int depth = bytes == 4 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(mode.format));
                list.push_back({mode.w, mode.h, depth, mode.refresh_rate});
            }
        }
        // Balances the init above; SDL counts the starts, so video that was already running stays
        // up.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return list;
    }
};

DisplayModeProvider* installed = nullptr;

} // namespace

DisplayModeProvider& DisplayModeProvider::current()
{
    static SdlDisplayModes sdl;
    return installed ? *installed : sdl;
}

// The pointer is not owned, so a provider must outlive its installation.
DisplayModeProvider* DisplayModeProvider::install(DisplayModeProvider* provider)
{
    DisplayModeProvider* previous = installed;
    installed = provider;
    return previous;
}
