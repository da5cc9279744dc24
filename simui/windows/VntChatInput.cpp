/*
 * Finds the flight through the parent widget, which must be a chat window, so the input keeps no
 * flight pointer of its own.
 */
#include "simui/windows/VntChatInput.h"

#include "sim/VntFlightModule.h"
#include "simui/windows/VntChatWindow.h"

VntChatInput::VntChatInput(VntWidget* parentWidget, float x, float y, float w, float h)
    : VntLineEdit(parentWidget, x, y, w, h)
{
}

void VntChatInput::textEntered(const std::string& entered)
{
    auto* chat = dynamic_cast<VntChatWindow*>(parent);
    if (!chat || entered.empty() || !chat->flight)
        return;
    chat->flight->sendChatMessage(entered);
}
