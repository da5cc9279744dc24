/*
 * Reads arbitrary bytes as an OpenAir airspace file, then looks up one position and draws the
 * result, so the parsed shapes are also used.
 */
#include "navdata/VntAirspace.h"
#include "navdata/VntAirspacePainter.h"

#include "FuzzInputFile.h"

namespace {
// Discards every drawing call, so draw() can walk the airspace without a display.
class NullPainter : public VntAirspacePainter
{
public:
    void setColor(const float*) override {}
    void setLineWidth(float) override {}
    void drawFilledEllipse(double, double, double, double, int) override {}
    void drawEllipse(double, double, double, double, int) override {}
    void drawLineLoop(const std::vector<BtkVec3d>&) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BtkRefPtr<VntAirspace> airspace = new VntAirspace;
    airspace->readOpenAir(fuzzInputFile(data, size));
    BtkRefPtr<VntAirspaceItem> item;
    airspace->findAt(47.2, 8.3, item);
    NullPainter painter;
    airspace->draw(painter);
    return 0;
}
