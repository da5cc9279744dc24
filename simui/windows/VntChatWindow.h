// The flight screen's multiplayer text console: a translucent window with a history of
// time-stamped lines and a one-line input. A new line fades it in to 0.8; an idle window
// fades out over 20 s. Enter (or open) starts typing, which with the option chat_autopilot
// engages the roll and speed holds so the glider keeps flying; Enter again sends the line
// and releases the holds typing engaged. Esc hides it and leaves the holds as they are.
#pragma once

#include "simui/widgets/VntTextWidget.h"
#include "simui/widgets/VntWindow.h"

#include <functional>
#include <string>

class VntChatInput;
class VntFlightModule;

class VntChatWindow : public VntWindow
{
public:
    VntChatWindow(VntFlightModule* flight, float x, float y, float width, float height, const char* title,
                  uint16_t flags);

    // The text is split at spaces and wrapped into rows that all carry the same time stamp
    // and sender; nothing without the UI font.
    void addMessage(const std::string& sender, const std::string& text, const GngVec4f& colour);
    void addMessage(const std::string& sender, const std::string& text);
    void open();

    bool keyPress(float x, float y, int code, const std::string& text) override;
    // The history does not scroll under the wheel.
    bool wheel(int delta, float x, float y, int modifiers) override { return false; }
    bool draw() override;
    void hide() override;

    // "hh:mm:ss" of milliseconds since local midnight.
    static std::string formatTimeStamp(double msOfDay);

    VntFlightModule* flight = nullptr;
    BtkRefPtr<VntTextWidget> history;
    BtkRefPtr<VntChatInput> input;
    bool typing = false;
    bool speedHoldWasOn = false;
    bool rollHoldWasOn = false;
    // Milliseconds since local midnight; the wall clock unless a test sets its own.
    std::function<double()> wallClock;

private:
    void emitLine(const std::string& line, const std::string& stamp, const std::string& sender,
                  const GngVec4f& colour);
};
