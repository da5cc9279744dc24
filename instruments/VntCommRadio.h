// The cockpit's VHF radio: a 128 x 64 page with the selected frequency (118.000 to
// 136.975 MHz in 25 kHz steps) and the battery voltage. The frequency is the flight
// screen's radio channel: the radio follows it and writes it back when it sets one. A
// click on the screen selects the radio, which freezes the frequency and makes it blink;
// the volume knob can be dragged.
#pragma once

#include "base/BtkRefPtr.h"
#include "instruments/VntGlassPage.h"
#include "instruments/VntInstrument.h"

#include <cstdint>
#include <string>

class GngFont;
class GngLinearControl;
class VntDigitalScreen;

class VntCommRadio : public VntInstrument
{
public:
    explicit VntCommRadio(GngScene* scene);
    ~VntCommRadio() override;

    // Keeps the flight screen (may be null), then the model, the knob "volume control"
    // when there is one and the page on the screen rectangle; false without the model or
    // render-to-texture.
    bool initialize(const std::string& path, const float pos[3], double width, double height,
                    const float screenPos[3], double screenWidth, double screenHeight, VntFlightModule* flight);

    // Rounds to the nearest 25 kHz step within the band and tells the flight screen the
    // channel of the frequency shown.
    void setFrequency(double frequencyMHz);

    void update(double dt, VntFlightContext* flight) override;
    void mousePress(int x, int y, int buttons, GngNode* hit) override;
    void mouseDrag(int x, int y, GngNode* hit) override;

    // What a redraw at the present blink phase draws; right-aligned with the fonts' widths
    // (taken as 0 for a font not loaded).
    VntGlassPage page() const;

    VntDigitalScreen* screen() const { return screen_.get(); }
    const std::string& frequencyText() const { return frequencyText_; }
    int pagesDrawn() const { return pagesDrawn_; }

    float volume = 1.0f;    // knob position, 0 to 1
    float blinkTime = 0.0f; // s, phase of the blinking while selected
    double frequency = 122.7; // MHz
    bool redraw = false;
    bool selected = false;

private:
    bool loadFonts();

    BtkRefPtr<VntDigitalScreen> screen_;
    BtkRefPtr<GngFont> largeFont_, smallFont_;
    BtkRefPtr<GngLinearControl> volumeControl_;
    VntFlightModule* flight_ = nullptr;
    int lastX_ = 0;
    std::string frequencyText_;
    int pagesDrawn_ = 0;
};
