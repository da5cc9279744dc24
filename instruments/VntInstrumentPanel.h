// An aircraft's cockpit instruments: the transform built from its panel file that holds
// them in the cockpit, and the 2D overlay into which double-clicked instruments dock,
// laid out along the bottom or top edge or in the corners and clickable there.
//
// The panel file, key/value lines with one section per instrument:
//
//   rotate_x = 5                  # top-level transforms of the whole panel, applied in
//   translate = [ 0 0 0.01 ]      # file order, each in the frame the earlier ones made
//   airspeed {
//     pos = [ 3.025 -0.09 -0.18 ] # m, in the frame of the node it hangs under
//     file = vt_airspeed.gng      # model in the data folder's "instruments"
//     width = 0.075               # model scale: x (width + height) / 2, y width, z height
//     height = 0.075
//     units = metric              # built only for that unit system ("imperial"/"us")
//     min_speed = 0
//     max_speed = 250
//     args = [ 0 50 100 250 ]     # needle table: display units in, degrees out
//     vals = [ 0 60 160 330 ]
//     rot_x = 0                   # rot_x, rot_y, rot_z, translate: the model's own frame
//     parent = "canopy frame"     # a group of the cockpit model instead of the panel
//   }
//
// Sections: altimeter, attitude_indicator, compass (size), airspeed, tachometer, fuel,
// oil_temp, variometer and lnav_vario, cai302, g_meter, pda, lnav, gps-nav, radio,
// turn_slip (turn_seconds, ball_scale), yaw_string (length, num_segs), edcs.
#pragma once

#include "aircraft/VntInstrumentPanelBase.h"
#include "base/BtkRefPtr.h"
#include "engine/GngCamera.h"
#include "engine/GngGroup.h"
#include "engine/GngLight.h"
#include "engine/GngState.h"

#include <string>
#include <vector>

class BtkCfgFile;
class VntGPSNav;
class VntInstrument;
class VntLNAV;
class VntOptions;
class VntVariometer;

class VntInstrumentPanel : public VntInstrumentPanelBase
{
public:
    enum DockLayout { Bottom = 1, Top = 2, Corners = 3 };

    explicit VntInstrumentPanel(GngScene* scene);
    ~VntInstrumentPanel() override;

    // Reads the panel file (full path); false when it cannot be opened or a section
    // fails, keeping the instruments built before. The flight supplies the options; the
    // interior visual the groups a section's "parent" names.
    bool initialize(const std::string& path, VntFlightContext* flight, VntAircraftVisual* interior) override;
    // preUpdate of every instrument the panel built, wherever it hangs.
    void update(double dt, VntAircraft* aircraft) override;
    // update of every instrument the panel built, with the flight given or the one
    // initialize had.
    void updateFrame(double frameTime, VntFlightContext* flight) override;

    void dock(VntInstrument* instrument);
    void undock(VntInstrument* instrument);
    void relayout();
    // The docked overlay over a window of the size (pixels); an empty one draws nothing.
    void drawDocked(int width, int height) override;
    // The docked instrument under the window position (pixels from the top left) and the
    // node of its model that was hit; false when the pick hit no instrument.
    bool pickDocked(int width, int height, int x, int y, VntInstrument*& instrument, GngNode*& hit);

    // The instruments built from the file, in file order.
    const std::vector<BtkRefPtr<VntInstrument>>& instruments() const { return instruments_; }
    const std::vector<BtkRefPtr<VntInstrument>>& dockedList() const { return docked_; }
    GngGroup* dockGroup() const { return dockGroup_.get(); }
    // The variometer a flight computer would take as its own: the last from lnav_vario.
    VntVariometer* lnavVario() const { return lnavVario_.get(); }
    // The last flight computer and GPS navigator built; the first is linked to the second.
    VntLNAV* lnav() const { return lnav_.get(); }
    VntGPSNav* gpsNav() const { return gpsNav_.get(); }
    // The overlay's camera for a window of the size (pixels).
    void setupOverlayCamera(GngCamera& camera, int width, int height) const;

    double dockWidth = 5.0;         // overlay width W, dock units
    double lastWidth = 0.0, lastHeight = 0.0; // W and H of the last draw
    int windowWidth = 0, windowHeight = 0;    // pixels, of the last draw
    DockLayout layout = Corners;

private:
    struct Section;
    // The section's lines up to its "}"; false when the file ends first.
    bool readSection(BtkCfgFile& file, char* line, Section& section);
    // Keys every section has; the keys of the section's own kind.
    bool commonKey(BtkCfgFile& file, char* line, Section& section);
    static bool sectionValue(BtkCfgFile& file, char* line, Section& section);
    bool buildSection(Section& section, const VntOptions& options);

    BtkRefPtr<GngState> overlayState_;
    BtkRefPtr<GngGroup> dockGroup_;
    std::vector<BtkRefPtr<VntInstrument>> docked_;
    std::vector<BtkRefPtr<VntInstrument>> instruments_;
    BtkRefPtr<GngLight> overlayLight_;
    BtkRefPtr<VntVariometer> lnavVario_;
    BtkRefPtr<VntLNAV> lnav_;
    BtkRefPtr<VntGPSNav> gpsNav_;
    VntFlightContext* flight_ = nullptr;
    VntAircraftVisual* interior_ = nullptr;
};
