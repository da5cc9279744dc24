// The control display of an electric drive: the engine's power, charge, current, motor
// speed and cell voltage, copied every physics sub-step and shown on a 256 x 256 page about
// once a second, beside a fixed column of values. Its buttons only report to stderr.
#pragma once

#include "base/BtkRefPtr.h"
#include "instruments/VntInstrument.h"

#include <string>
#include <vector>

class GngFont;
class VntDigitalScreen;

class VntEDCS : public VntInstrument
{
public:
    explicit VntEDCS(GngScene* scene);
    ~VntEDCS() override;

    // Model, then the page on the screen rectangle; false without render-to-texture.
    bool initialize(const std::string& path, const float pos[3], double width, double height,
                    const float screenPos[3], double screenWidth, double screenHeight);

    void preUpdate(double dt, VntAircraft* aircraft) override;
    void update(double dt, VntFlightContext* flight) override;
    void mousePress(int x, int y, int buttons, GngNode* hit) override;
    void mouseRelease(int x, int y, int buttons, GngNode* hit) override;

    // One text of the page: baseline start in page pixels, origin bottom left.
    struct Text
    {
        std::string text;
        bool large;
        float x, y;
        float width; // pixels up to the next column or the screen's edge
    };
    // What the next refresh draws, from the values now.
    std::vector<Text> pageTexts() const;
    // The text at its place, narrowed to its column's width when it is wider.
    static void drawFitted(GngFont& font, const Text& t);

    static constexpr double refreshPeriod = 1.12523; // s

    double cellVoltage = 4.02;     // V
    double batteryVoltage = 288.0; // V
    double fixedValue = 13.5;
    double fixedValues[4] = {60, 55, 21, 18};
    double motorSpeed = 0.0; // rpm
    double current = 0.0;    // A
    double power = 0.0;      // the engine's own power value, printed unchanged
    double charge = 100.0;   // percent

    VntDigitalScreen* screen() const { return screen_.get(); }
    // Pages drawn so far.
    int pagesDrawn() const { return pagesDrawn_; }

private:
    bool loadFonts();

    BtkRefPtr<GngFont> largeFont_, smallFont_;
    BtkRefPtr<VntDigitalScreen> screen_;
    double elapsed_ = 0.0;
    int pagesDrawn_ = 0;
};
