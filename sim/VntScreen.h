// Base of the simulator's two screens, the flight screen and the map screen: the one that is
// current gets every input event, one step per frame and the paint. Positions and sizes are
// device pixels from the window's top left; buttons are 1 left, 2 middle, 4 right (sums
// where several are held); codes are the program's key codes (keyEventToCode).
#pragma once

#include <QString>

class VntApplication;

class VntScreen
{
public:
    explicit VntScreen(VntApplication* owner) : application(owner) {}
    virtual ~VntScreen() = default;
    VntScreen(const VntScreen&) = delete;
    VntScreen& operator=(const VntScreen&) = delete;

    virtual void activate() = 0;
    // The application ignores what the input operations answer.
    virtual bool keyPress(int x, int y, int code, const QString& text) { return false; }
    virtual bool keyRelease(int x, int y, int code) { return false; }
    virtual bool mousePress(int x, int y, int button) { return false; }
    virtual bool mouseDoubleClick(int x, int y, int button) { return false; }
    virtual bool mouseRelease(int x, int y, int button) { return false; }
    virtual bool wheel(int delta, int x, int y, int buttons) { return false; }
    virtual bool mouseMove(int x, int y) { return false; }
    virtual bool mouseDrag(int x, int y) { return false; }
    virtual void render() = 0;
    virtual void step() {}
    virtual void resize(int w, int h)
    {
        width = w;
        height = h;
    }

    VntApplication* application;
    int width = 0;  // device pixels
    int height = 0; // device pixels
};
