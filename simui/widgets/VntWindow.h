// The toolkit's top-level widget: a translucent round-cornered panel with an optional title
// and close button that fades in and out, is dragged with the left button and closes on
// Esc or its own toggle key. The drawn frame reaches the corner radius beyond the body.
#pragma once

#include "base/BtkTimer.h"
#include "simui/widgets/VntWidget.h"

#include <cstdint>
#include <string>

class VntWindow : public VntWidget
{
public:
    enum Flags : uint16_t { Title = 1, CloseButton = 2 };

    VntWindow(float x, float y, float width, float height, const char* title, uint16_t flags);

    // Both add the drag offset.
    float x() const override;
    float y() const override;
    bool keyPress(float x, float y, int code, const std::string& text) override;
    bool mousePress(float x, float y, int buttons) override;
    bool mouseRelease(float x, float y, int buttons) override;
    bool wheel(int delta, float x, float y, int modifiers) override;
    bool mouseMove(float x, float y) override;
    bool mouseDrag(float x, float y) override;
    bool draw() override;
    // Fade in (or out) over 0.5 s from any opacity.
    virtual void show();
    virtual void hide();

    void fadeTo(float target, double durationS);
    bool isOnCloseButton(float x, float y) const;

    uint16_t flags = 0;
    float cornerRadius = 10; // times the UI scale
    float titleHeight = 0;   // pixels
    float marginX = 5;
    float marginY = 5;
    std::string title;
    int toggleKey = -1;
    BtkTimer animationTimer;
    double frameTime = 0; // s between the last two draws
    float dragOffsetX = 0;
    float dragOffsetY = 0;
    float dragStartX = 0;
    float dragStartY = 0;
    uint8_t dragging = 0;
    bool moved = false;
    bool movable = true;
    bool closeHover = false;

protected:
    // The fade step at the start of a draw; false when nothing is to be drawn.
    bool animate();
    bool fadingOut() const { return fadeRate < 0; }
};
