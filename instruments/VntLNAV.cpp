/*
 * Runs a small paged display set into an instrument model and worked by the model's buttons. After
 * initialize has loaded the model and made the pages, preUpdate steps the pages and update redraws
 * the current one at intervals. Mouse events find their button by the name of the node hit, then
 * change the page or go to the current page. The variometer and navigator are handed in
 * separately, after building.
 */
#include "instruments/VntLNAV.h"

#include "aircraft/VntFlightContext.h"
#include "base/BtkApplicationPaths.h"
#include "engine/GngFont.h"
#include "instruments/VntDigitalScreen.h"
#include "instruments/VntGPSNav.h"
#include "instruments/VntVariometer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string fontPath()
{
    return Btk::dataDir + "/instruments/lnav.ttf";
}

bool named(const GngNode* hit, const char* name)
{
    return hit && hit->name() == name;
}

} // namespace

VntLNAV::VntLNAV(GngScene* scene) : VntInstrument(scene)
{
    name_ = " L-NAV";
}

VntLNAV::~VntLNAV() = default;

bool VntLNAV::initialize(const std::string& path, const float pos[3], double width, double height,
                         const float screenPos[3], double screenWidth, double screenHeight)
{
    std::fprintf(stderr, "L-NAV: load visual\n");
    if (!loadModel(path, pos, width, height) || !VntDigitalScreen::available())
        return false;
    const float grey[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    screen_ = addScreen(screenPos, screenWidth, screenHeight, 128, 128, grey);
    createPages();
    return true;
}

// The order here is the order in which left and right step through the pages. The home page must
// stay first, because releasing the go button returns to index 0.
void VntLNAV::createPages()
{
    pages_.clear();
    pages_.emplace_back(new VntLNAVHome(this));
    pages_.emplace_back(new VntLNAVVarioScale(this));
    pages_.emplace_back(new VntLNAVGMeter(this));
    currentPage = 0;
}

void VntLNAV::setVario(VntVariometer* vario)
{
    vario_ = vario;
}

void VntLNAV::setGPSNav(VntGPSNav* navigator)
{
    navigator_ = navigator;
}

double VntLNAV::clockSeconds(const VntFlightContext* flight)
{
    if (!flight)
        return 0.0;
    // Cuts the time down to whole milliseconds: 12.3456 s becomes 12.345.
    return std::floor(flight->simContext().physicsTime() * 1000.0) / 1000.0;
}

void VntLNAV::preUpdate(double dt, VntAircraft* aircraft)
{
    // Pages that are not shown are stepped too, so their state is current when they are turned to.
    for (auto& page : pages_)
        page->step(dt, aircraft);
}

VntGlassPage VntLNAV::page(VntFlightContext* flight)
{
    VntGlassPage out;
    if (currentPage >= 0 && currentPage < pageCount())
        pages_[size_t(currentPage)]->draw(out, elapsed, flight);
    return out;
}

bool VntLNAV::loadFonts()
{
    const char* message = "VntGPSNav: couldn't open font ";
    return VntGlassPage::loadFont(largeFont_, fontPath(), 16, GngFont::Texture, message) &&
           VntGlassPage::loadFont(smallFont_, fontPath(), 9, GngFont::Texture, message);
}

void VntLNAV::update(double dt, VntFlightContext* flight)
{
    elapsed += dt;
    // elapsed is reset only after a completed draw, so if the fonts or the screen are not ready,
    // the next call tries again at once.
    if (elapsed < refreshPeriod || !loadFonts())
        return;
    if (!screen_ || !screen_->beginDraw())
        return;
    // Must come before the reset, since the page is given the time since the last draw.
    page(flight).draw(largeFont_.get(), smallFont_.get());
    screen_->endDraw();
    elapsed = 0.0;
    ++pagesDrawn_;
}

void VntLNAV::mousePress(int, int, int, GngNode* hit)
{
    if (pages_.empty())
        return;
    VntLNAVMod& current = *pages_[size_t(currentPage)];
    if (named(hit, "go_button"))
        current.goPressed();
    else if (named(hit, "up_button"))
        current.upPressed();
    else if (named(hit, "down_button"))
        current.downPressed();
}

void VntLNAV::mouseRelease(int, int, int, GngNode* hit)
{
    if (pages_.empty())
        return;
    const int count = pageCount();
    VntLNAVMod& current = *pages_[size_t(currentPage)];
    if (named(hit, "left_button")) {
        // Adding count first keeps the index from going negative: with three pages, left from page
        // 0 gives (0 + 3 - 1) % 3 = 2.
        currentPage = (currentPage + count - 1) % count;
    } else if (named(hit, "right_button")) {
        currentPage = (currentPage + 1) % count;
    } else if (named(hit, "up_button")) {
        current.upReleased();
    } else if (named(hit, "down_button")) {
        current.downReleased();
    } else if (named(hit, "go_button")) {
        // The page that was showing gets the release before the display goes back to the home
        // page.
        current.goReleased();
        currentPage = 0;
    }
}
