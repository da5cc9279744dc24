// A handheld moving map mounted in the cockpit. It draws nothing of its own: about every
// 0.75 s the simulator's one map screen draws its map into the PDA's 256 x 256 page, so
// zoom and centre are shared with the map the pilot opens with the map key. Two buttons
// of its model zoom.
#pragma once

#include "base/BtkRefPtr.h"
#include "instruments/VntInstrument.h"

#include <string>

class VntDigitalScreen;
class VntMapScreenInterface;

class VntPDA : public VntInstrument
{
public:
    explicit VntPDA(GngScene* scene);
    ~VntPDA() override;

    // Model, then the page on the screen rectangle; false without render-to-texture. The
    // map screen may be null: the page stays black until there is one.
    bool initialize(const std::string& path, const float pos[3], double width, double height,
                    const float screenPos[3], double screenWidth, double screenHeight, VntMapScreenInterface* map);

    void update(double dt, VntFlightContext* flight) override;
    // "button3" zooms in, "button4" out; the next frame redraws.
    void mouseRelease(int x, int y, int buttons, GngNode* hit) override;
    // The buttons neither dock nor zoom; the case docks and undocks.
    void mouseDoubleClick(int x, int y, int buttons, GngNode* hit) override;

    static constexpr double refreshPeriod = 0.75301; // s

    VntDigitalScreen* screen() const { return screen_.get(); }
    VntMapScreenInterface* mapScreen() const { return map_; }
    double elapsed() const { return elapsed_; }
    int pagesDrawn() const { return pagesDrawn_; }

private:
    BtkRefPtr<VntDigitalScreen> screen_;
    VntMapScreenInterface* map_ = nullptr;
    double elapsed_ = 1.0; // s since the last refresh; the first frame draws
    int pagesDrawn_ = 0;
};
