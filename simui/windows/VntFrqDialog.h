// "Radio Frequency": one input line for the communication radio's frequency in MHz. Enter
// sets the flight screen's channel (the 25 kHz step at or below the typed value, clamped to
// the band); Esc closes without changing it.
#pragma once

#include "simui/widgets/VntLineEdit.h"
#include "simui/widgets/VntWindow.h"

class VntFlightModule;

class VntFrqDialog : public VntWindow
{
public:
    VntFrqDialog(VntFlightModule* flight, float x, float y, float width, float height);
    ~VntFrqDialog() override;

    bool keyPress(float x, float y, int code, const std::string& text) override;
    // Reads the number at the start of the text (0 without one) and sets the channel.
    void applyFrequency(const char* text);

    BtkRefPtr<VntLineEdit> input;
    VntFlightModule* flight = nullptr;
};
