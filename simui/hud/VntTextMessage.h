// One timed status line of the HUD: its text, priority and display time, the font it is
// measured and drawn with, and the colour of its rounded box. Messages wait in the HUD's
// queue; only the front one is drawn and only its elapsed time runs.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngDraw2D.h"
#include "engine/GngFont.h"
#include "engine/GngVec4f.h"
#include "sim/VntFlightHud.h"

#include <cstdint>
#include <string>

class VntTextMessage : public VntHudMessage
{
public:
    // seconds 0: shown until removed.
    VntTextMessage(const std::string& text, int priority, double seconds, GngFont* font);
    ~VntTextMessage() override;

    // Stores the text and measures it (0 x 0 without a loaded font).
    void setText(const std::string& newText);
    // The box and the text with its origin at (x, y); nothing without a font.
    void draw(GngDraw2DTarget& target = GngDraw2DTarget::immediate());
    // Centred in an overlay of width x height pixels.
    void drawCentred(int overlayWidth, int overlayHeight, GngDraw2DTarget& target = GngDraw2DTarget::immediate());

    BtkRefPtr<GngFont> font;
    uint32_t elapsed = 0;     // ms spent at the front of the queue
    uint32_t displayTime = 0; // ms; 0 never expires
    int x = 0, y = 0;         // text origin, overlay pixels
    int width = 0, height = 0;
    GngVec4f colour{0.0f, 0.0f, 1.0f, 0.5f};
};
