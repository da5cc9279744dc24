// Null map screen: stands in until the in-simulator interface provides the real one; it
// accepts every call, draws an empty frame and returns to the flight screen on any key.
#pragma once

#include "sim/VntMapScreenInterface.h"

class VntNullMapScreen : public VntMapScreenInterface
{
public:
    using VntMapScreenInterface::VntMapScreenInterface;

    bool init(GgTerrainGroup* terrainGroup) override { return true; }
    void activate() override {}
    bool keyPress(int x, int y, int code, const QString& text) override;
    void render() override;
    void drawMap() override {}
    void zoomIn() override {}
    void zoomOut() override {}
};
