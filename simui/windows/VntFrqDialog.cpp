/*
 * Writes the flight's channel into the input once, at construction, and turns the text back into a
 * channel on Enter. Other keys go on to the general widget handling, apart from those that close
 * the dialog.
 */
#include "simui/windows/VntFrqDialog.h"

#include "base/VntRadioChannel.h"
#include "sim/VntFlightModule.h"
#include "simui/widgets/VntWidgetKeys.h"

VntFrqDialog::VntFrqDialog(VntFlightModule* flightScreen, float x, float y, float w, float h)
    : VntWindow(x, y, w, h, "Radio Frequency", Title | CloseButton), flight(flightScreen)
{
    // In a dialog of 130 by 50 the input is centred at 65, 15.
    input = new VntLineEdit(this, w / 2, h / 2 - 10, w, 25);
    if (flight)
        input->setText(VntRadioChannel::toText(flight->commChannel));
}

VntFrqDialog::~VntFrqDialog() = default;

bool VntFrqDialog::keyPress(float kx, float ky, int code, const std::string& text)
{
    if (!shown)
        return false;
    if (code == toggleKey || code == VntWidgetKey::escape) {
        hide();
        return true;
    }
    if (code == VntWidgetKey::enter) {
        // Enter closes the dialog whatever was typed; text without a number is applied as 0.
        applyFrequency(input->textUtf8().c_str());
        hide();
        return true;
    }
    return VntWidget::keyPress(kx, ky, code, text);
}

void VntFrqDialog::applyFrequency(const char* text)
{
    if (flight)
        flight->setCommChannel(VntRadioChannel::fromText(text));
}
