/*
 * Turns messages into rows of the history and runs the typing state of the window. A message is
 * wrapped by addMessage and stored row by row through emitLine. Typing begins in open, which notes
 * the holds that were already on, and ends with Enter in keyPress, which reads those notes.
 * Between messages draw starts the slow fade-out, and a new message raises the opacity again.
 */
#include "simui/windows/VntChatWindow.h"

#include "base/BtkText.h"
#include "base/BtkTimer.h"
#include "sim/VntFlightModule.h"
#include "navdata/VntOptions.h"
#include "sim/VntSimGlobals.h"
#include "simui/widgets/VntWidgetKeys.h"
#include "simui/windows/VntChatInput.h"
#include "simui/windows/VntChatMessageLine.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

float textWidth(GngFont& font, const std::string& text)
{
    float w = 0, h = 0;
    font.getTextSize(text.c_str(), w, h);
    return w;
}

} // namespace

VntChatWindow::VntChatWindow(VntFlightModule* flightScreen, float x, float y, float w, float h, const char* titleText,
                             uint16_t windowFlags)
    : VntWindow(x, y, w, h, titleText, windowFlags), flight(flightScreen),
      wallClock([] { return Btk::timeOfDay().ms; })
{
    const float s = float(scale());
    // Positions are centres. With h 232 at scale 1 the history is 200 high around 132, so it spans
    // 32 to 232, and the input spans 0 to 24, which leaves a gap of 8.
    history = new VntTextWidget(this, w / 2, 16 * s + h / 2, w, h - 32 * s, VntTextWidget::ScrollBar);
    input = new VntChatInput(this, w / 2, 12 * s, w, 24 * s);
}

std::string VntChatWindow::formatTimeStamp(double msOfDay)
{
    // Fractions of a second are dropped and a full day wraps to zero: 3725900 ms gives 3725 s,
    // shown as "01:02:05", and 86400000 ms gives "00:00:00".
    const long long seconds = static_cast<long long>(std::floor(msOfDay / 1000)) % 86400;
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60),
                  int(seconds % 60));
    return stamp;
}

void VntChatWindow::addMessage(const std::string& sender, const std::string& text)
{
    addMessage(sender, text, textColor);
}

void VntChatWindow::addMessage(const std::string& sender, const std::string& rawText, const GngVec4f& colour)
{
    GngFont* ui = font();
    if (!ui || !ui->loaded())
        return;
    const float s = float(scale());
    const std::string stamp = formatTimeStamp(wallClock ? wallClock() : 0.0);
    // Network text ends at its first zero byte, as the zero-terminated message does.
    const std::string text = rawText.substr(0, rawText.find('\0'));
    const float ws = textWidth(*ui, stamp), wn = textWidth(*ui, sender);
    const float room = history->width - 2 * marginX - 24 * s;
    std::vector<std::string> words;
    Btk::split(text, " ", words, false);
    std::string line;
    for (const std::string& word : words) {
        // Tested before the word is added, so a row ends ahead of the word that would overflow it.
        // At scale 1, with a stamp of 50, a sender of 40 and room for 300, the text may be 194
        // wide, its trailing space included. A single word is never split.
        if ((8 * s + wn) + (8 * s + ws) + textWidth(*ui, line + word + " ") > room) {
            emitLine(line, stamp, sender, colour);
            line.clear();
        }
        line += word + " ";
    }
    // The loop leaves the last row unsent. An empty text also ends here and still gives a row with
    // stamp and sender.
    emitLine(line, stamp, sender, colour);
    // The time shrinks with the distance left: 0.5 s from opacity 0, 0.25 s from 0.4.
    if (opacity < 0.8f)
        fadeTo(0.8f, (0.8 - opacity) / 0.8 * 0.5);
}

void VntChatWindow::emitLine(const std::string& line, const std::string& stamp, const std::string& sender,
                             const GngVec4f& colour)
{
    BtkRefPtr<VntChatMessageLine> row = new VntChatMessageLine(history.get(), line, font(), colour, 0);
    row->timeStamp = stamp;
    row->sender = sender;
    history->addItem(row.get());
}

void VntChatWindow::open()
{
    typing = true;
    fadeTo(1, (1 - opacity) * 0.5);
    if (!theOptions.chat_autopilot || !flight)
        return;
    // Noted before anything is switched, so that Enter releases just the holds that typing engaged
    // and keeps those already on.
    speedHoldWasOn = flight->isAutoSpeedOn();
    rollHoldWasOn = flight->isAutoRollOn();
    if (!speedHoldWasOn)
        flight->setAutoSpeed(true, false);
    if (!rollHoldWasOn)
        flight->setAutoRoll(true, false);
}

bool VntChatWindow::keyPress(float kx, float ky, int code, const std::string& text)
{
    if (!shown)
        return false;
    if (code == toggleKey || code == VntWidgetKey::escape) {
        hide();
        return true;
    }
    if (code == VntWidgetKey::enter) {
        if (!typing) {
            open();
            return true;
        }
        typing = false;
        // Ends any running fade at 0.8 at once. The zero rate lets the next draw begin the slow
        // fade-out.
        opacity = 0.8f;
        fadeTarget = 0.8f;
        fadeRate = 0;
        if (theOptions.chat_autopilot && flight) {
            if (!speedHoldWasOn)
                flight->setAutoSpeed(false, false);
            if (!rollHoldWasOn)
                flight->setAutoRoll(false, false);
        }
        // Calls VntWidget directly, since the toggle key and Esc have been dealt with above.
        return VntWidget::keyPress(kx, ky, code, text);
    }
    return typing && VntWidget::keyPress(kx, ky, code, text);
}

void VntChatWindow::hide()
{
    typing = false;
    fadeTo(0, 0.5);
}

bool VntChatWindow::draw()
{
    // A zero rate means no fade is running; without this test each frame would start the 20 s fade
    // afresh.
    if (fadeRate == 0 && !typing)
        fadeTo(0, 20);
    return VntWindow::draw();
}
