// One row of the chat history: the time stamp and the sender in yellow, then the text in
// the message's colour, each placed after the measured width of the one before.
#pragma once

#include "simui/widgets/VntTextItem.h"

#include <string>

class VntChatMessageLine : public VntTextItem
{
public:
    // Empty time stamp and sender; the chat window fills both.
    VntChatMessageLine(VntWidget* history, const std::string& text, GngFont* font, const GngVec4f& colour,
                       int alignment);

    void draw() override;

    std::string timeStamp; // "hh:mm:ss"
    std::string sender;    // "<nick>", "<system>"
};
