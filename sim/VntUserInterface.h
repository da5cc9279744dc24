// What the simulator shell calls of the in-simulator interface (widget style and fonts, the
// map screen), so that the shell does not depend on it. The interface installs its own
// implementation; until then the null one below stands in.
#pragma once

class VntApplication;
class VntMapScreenInterface;

class VntUserInterface
{
public:
    virtual ~VntUserInterface();

    // Colours and shared fonts at the font size times the device pixel ratio.
    virtual void initStyle(int fontSize, double pixelRatio) = 0;
    virtual void cleanupFonts() = 0;
    // A new map screen owned by the caller.
    virtual VntMapScreenInterface* createMapScreen(VntApplication* application) = 0;

    // The installed interface, or the null one.
    static VntUserInterface& current();
    // Installs an interface (not owned); null goes back to the null one.
    static void install(VntUserInterface* ui);
};

// Null implementation: no widget style or fonts, and the null map screen.
class VntNullUserInterface : public VntUserInterface
{
public:
    void initStyle(int fontSize, double pixelRatio) override {}
    void cleanupFonts() override {}
    VntMapScreenInterface* createMapScreen(VntApplication* application) override;
};
