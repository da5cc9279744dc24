// The chat window's input line: an entered line goes to the flight screen, which sends it
// to the multiplayer server and echoes it into the history.
#pragma once

#include "simui/widgets/VntLineEdit.h"

class VntChatInput : public VntLineEdit
{
public:
    VntChatInput(VntWidget* parent, float x, float y, float width, float height);

    // Sends nothing for an empty line or outside a chat window.
    void textEntered(const std::string& text) override;
};
