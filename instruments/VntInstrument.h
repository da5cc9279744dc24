// A cockpit instrument: a transform that holds the instrument's model at its place in the
// panel, samples its aircraft every physics sub-step, advances once per rendered frame
// and takes the mouse. A dockable instrument shares its model with a second transform
// that the panel shows, scaled, in the 2D dock overlay.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngTransform.h"

#include <string>

class VntAircraft;
class VntFlightContext;
class VntDigitalScreen;
class VntFlightModule;
class VntInstrumentPanel;

class VntInstrument : public GngTransform
{
public:
    explicit VntInstrument(GngScene* scene);
    ~VntInstrument() override;

    // Sampled once per physics sub-step (s) by the aircraft whose panel holds it.
    virtual void preUpdate(double dt, VntAircraft* aircraft) {}
    // Once per rendered frame (frame time in s) while its aircraft is viewed.
    virtual void update(double dt, VntFlightContext* flight) = 0;
    // Window pixels from the top left, the mouse-button mask (1 left) and the node of
    // the model the pick hit, whose name tells knobs and buttons apart.
    virtual void mousePress(int x, int y, int buttons, GngNode* hit) {}
    virtual void mouseRelease(int x, int y, int buttons, GngNode* hit) {}
    // Docks or undocks a dockable instrument.
    virtual void mouseDoubleClick(int x, int y, int buttons, GngNode* hit);
    virtual void mouseDrag(int x, int y, GngNode* hit) {}

    // Reads the model (textures from the data folder's "instruments"), scales it by
    // ((width + height) / 2, width, height) and places it at pos; false with a log line.
    bool loadModel(const std::string& path, const float pos[3], double width, double height);
    // A render-to-texture screen at screenPos of the given size (model units), resolution
    // (texels) and clear colour, drawn with the model and with its docked copy.
    BtkRefPtr<VntDigitalScreen> addScreen(const float screenPos[3], double width, double height, int resolutionX,
                                          int resolutionY, const float clearColor[4]);
    // Scales every vertex of the subtree and every linear control's pivot (by sx).
    void scaleModel(double sx, double sy, double sz);
    // The node itself when it is an instrument, else the first found up its parents.
    static VntInstrument* findInstrument(GngNode* node);
    // The flight screen behind a flight context; null for the plain contexts of tests and
    // tools.
    static VntFlightModule* flightScreen(VntFlightContext* flight);

    // A needle turned about its own x axis by the angle (degrees): its matrix becomes
    // that pure rotation.
    static void rotateNeedle(GngTransform* needle, double degrees);
    // The named node of the model when it is of the type (class id mask), else null.
    GngNode* findNode(const std::string& name, uint32_t typeMask);

    GngTransform* dockTransform() const { return dockTransform_.get(); }
    const float* position() const { return position_; }

    double dockSize = 1.0; // diameter (dock units) of the docked bounding sphere
    bool dockable = true;
    bool docked = false;
    // The panel that built it; it docks there even when it hangs under another group.
    VntInstrumentPanel* owner = nullptr;

protected:
    float position_[3] = {0, 0, 0};
    BtkRefPtr<GngTransform> dockTransform_;
    BtkRefPtr<GngGroup> model_;
};
