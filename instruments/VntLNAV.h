// The flight computer of the panel: a 128 x 128 screen refreshed about every 0.75 s with
// one of three pages (main, vario scale, G-meter), sampled at the physics rate. The panel
// links it to the last variometer built from an "lnav_vario" section, whose scale it
// sets, and to the last GPS navigator, whose distance and bearing it shows; both may be
// missing.
#pragma once

#include "base/BtkRefPtr.h"
#include "instruments/VntGlassPage.h"
#include "instruments/VntInstrument.h"
#include "instruments/VntLNAVMod.h"

#include <memory>
#include <string>
#include <vector>

class GngFont;
class VntDigitalScreen;
class VntGPSNav;
class VntVariometer;

class VntLNAV : public VntInstrument
{
public:
    explicit VntLNAV(GngScene* scene);
    ~VntLNAV() override;

    // Model and screen, then the pages; false without render-to-texture.
    bool initialize(const std::string& path, const float pos[3], double width, double height,
                    const float screenPos[3], double screenWidth, double screenHeight);
    // The three pages, Home current (initialize makes them).
    void createPages();

    void setVario(VntVariometer* vario);
    void setGPSNav(VntGPSNav* navigator);
    VntVariometer* vario() const { return vario_.get(); }
    VntGPSNav* gpsNav() const { return navigator_.get(); }

    void preUpdate(double dt, VntAircraft* aircraft) override;
    void update(double dt, VntFlightContext* flight) override;
    void mousePress(int x, int y, int buttons, GngNode* hit) override;
    void mouseRelease(int x, int y, int buttons, GngNode* hit) override;

    // What the current page shows now.
    VntGlassPage page(VntFlightContext* flight);
    // The flight's physics time in whole milliseconds, as seconds.
    static double clockSeconds(const VntFlightContext* flight);

    static constexpr double refreshPeriod = 0.75301; // s

    VntDigitalScreen* screen() const { return screen_.get(); }
    int pagesDrawn() const { return pagesDrawn_; }
    VntLNAVMod* pageAt(int index) const { return pages_[size_t(index)].get(); }
    int pageCount() const { return int(pages_.size()); }

    int currentPage = 0;
    double elapsed = 1.0; // s since the last refresh

private:
    bool loadFonts();

    BtkRefPtr<VntVariometer> vario_;
    BtkRefPtr<VntGPSNav> navigator_;
    std::vector<std::unique_ptr<VntLNAVMod>> pages_;
    BtkRefPtr<GngFont> largeFont_, smallFont_;
    BtkRefPtr<VntDigitalScreen> screen_;
    int pagesDrawn_ = 0;
};
