// SDL virtual joysticks standing in for controllers: attached before the device set is
// built, moved by setting their axes, buttons and hats, and detached at will.
#pragma once

#include <SDL.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

class VirtualSticks
{
public:
    VirtualSticks()
    {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    }
    ~VirtualSticks()
    {
        for (SDL_Joystick* handle : handles_)
            SDL_JoystickClose(handle);
        while (SDL_NumJoysticks() > 0 && SDL_JoystickIsVirtual(0))
            SDL_JoystickDetachVirtual(0);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    VirtualSticks(const VirtualSticks&) = delete;
    VirtualSticks& operator=(const VirtualSticks&) = delete;

    // Attaches one stick; its handle is kept open so a test can move it.
    SDL_Joystick* attach(const std::string& name, int axes = 8, int buttons = 12, int hats = 1)
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = static_cast<Uint16>(buttons);
        desc.nhats = static_cast<Uint16>(hats);
        desc.name = name.c_str();
        int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* handle = SDL_JoystickOpen(index);
        EXPECT_NE(handle, nullptr) << SDL_GetError();
        handles_.push_back(handle);
        return handle;
    }

    static void detach(SDL_Joystick* handle)
    {
        int instance = SDL_JoystickInstanceID(handle);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance)
                SDL_JoystickDetachVirtual(i);
    }

private:
    std::vector<SDL_Joystick*> handles_;
};
