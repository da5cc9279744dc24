// Docking by double click and the layouts of the dock overlay: cells along the bottom or
// top edge or in the four corners, with the dock scale from each instrument's bound.
#include "engine/GngNativeIO.h"
#include "instruments/VntInstrument.h"

#include "InstrumentTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Repeats one section with the same model file, so the instruments share one size and differ in
// their place on the panel, one unit apart.
std::string sections(const char* word, const char* file, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(word) + " {\n  pos = [ 0 " + std::to_string(i) + " 0 ]\n  file = " + file +
                "\n  args = [ -5 5 ]\n  vals = [ -90 90 ]\n}\n";
    return text;
}

VntInstrument* instrument(VntInstrumentPanel& panel, size_t i)
{
    return panel.instruments().at(i).get();
}

// Goes through the instrument's own mouse handling rather than panel->dock(), so an instrument can
// refuse. The null node means that no particular part was hit.
void doubleClick(VntInstrument* instrument)
{
    instrument->mouseDoubleClick(10, 10, 1, nullptr);
}

// Cell centre (a, b) and scale of a docked instrument's transform.
struct Cell
{
    double a, b, scale;
};

// The overlay lies in the y-z plane: the translation in rows 1 and 2 is the cell centre, and the
// first diagonal element is the scale as long as the transform does not rotate.
Cell cellOf(VntInstrument* instrument)
{
    const GngMatrix& m = instrument->dockTransform()->matrix;
    return {m.at(1, 3), m.at(2, 3), m.at(0, 0)};
}

// Being in dockedList() is not enough to be visible: the instrument's transform must also hang
// below the dock group, which the corner layout allows for four at most.
bool shown(VntInstrumentPanel& panel, VntInstrument* instrument)
{
    for (size_t i = 0; i < panel.dockGroup()->childCount(); ++i)
        if (panel.dockGroup()->child(i) == instrument->dockTransform())
            return true;
    return false;
}

// An instrument with no model geometry at all.
class BareInstrument : public VntInstrument
{
public:
    using VntInstrument::VntInstrument;
    void update(double, VntFlightContext*) override {}
};

} // namespace

TEST(InstrumentDock, TwoDoubleClicksDockAndUndock)
{
    PanelFixture f;
    bool ok = false;
    BtkRefPtr<VntInstrumentPanel> panel = f.read(sections("variometer", "vt_vario.gng", 1), ok);
    ASSERT_TRUE(ok);
    VntInstrument* vario = instrument(*panel, 0);
    doubleClick(vario);
    EXPECT_TRUE(vario->docked);
    ASSERT_EQ(panel->dockedList().size(), 1u);
    EXPECT_EQ(panel->dockGroup()->childCount(), 1u);
    // The second double click must clear both the list and the scene group; a transform left in
    // the group would still be drawn.
    doubleClick(vario);
    EXPECT_FALSE(vario->docked);
    EXPECT_TRUE(panel->dockedList().empty());
    EXPECT_EQ(panel->dockGroup()->childCount(), 0u);
}

TEST(InstrumentDock, TheYawStringNeverDocks)
{
    PanelFixture f;
    bool ok = false;
    BtkRefPtr<VntInstrumentPanel> panel =
        f.read("yaw_string {\n  pos = [ 0 0 0 ]\n  file = vt_yawstring.gng\n  num_segs = 5\n}\n", ok);
    ASSERT_TRUE(ok);
    VntInstrument* yaw = instrument(*panel, 0);
    doubleClick(yaw);
    EXPECT_FALSE(yaw->docked);
    EXPECT_TRUE(panel->dockedList().empty());
    EXPECT_EQ(yaw->dockTransform()->childCount(), 0u); // its model is not shared
}

TEST(InstrumentDock, BottomAndTopLayoutsUseUnitCellsFromTheLeft)
{
    for (auto layout : {VntInstrumentPanel::Bottom, VntInstrumentPanel::Top}) {
        PanelFixture f;
        // The layout is taken from the options when the panel is read, so the mode has to be set
        // before f.read().
        f.options.instrument_dock_mode = layout == VntInstrumentPanel::Bottom ? "bottom" : "top";
        bool ok = false;
        BtkRefPtr<VntInstrumentPanel> panel = f.read(sections("variometer", "vt_vario.gng", 6), ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(panel->layout, layout);
        // No frame is drawn here, so the overlay's size in cells is given by hand, and before
        // docking, because the cells are placed from it.
        panel->lastWidth = 5.0;
        panel->lastHeight = 3.0;
        for (size_t i = 0; i < 6; ++i)
            doubleClick(instrument(*panel, i));
        EXPECT_EQ(panel->dockGroup()->childCount(), 6u);
        const double radius = instrument(*panel, 0)->getBound().radius;
        ASSERT_GT(radius, 0.0);
        for (size_t i = 0; i < 6; ++i) {
            const Cell cell = cellOf(instrument(*panel, i));
            EXPECT_NEAR(cell.a, i + 0.5, 1e-6) << i; // the sixth at 5.5, past the right edge
            // The vertical axis starts at the bottom edge and runs negative towards the top: half
            // a cell in is -0.5 at the bottom and 0.5 - 3 = -2.5 at the top.
            EXPECT_NEAR(cell.b, layout == VntInstrumentPanel::Bottom ? -0.5 : 0.5 - 3.0, 1e-6) << i;
            // The bound's diameter is fitted to one cell: a radius of 0.04 would give a scale of 1
            // / 0.08 = 12.5.
            EXPECT_NEAR(cell.scale, 1.0 / (2.0 * radius), 1e-5) << i;
        }
    }
}

TEST(InstrumentDock, CornersShowFourAndTheFifthMovesUpWhenOneLeaves)
{
    PanelFixture f;
    bool ok = false;
    BtkRefPtr<VntInstrumentPanel> panel = f.read(sections("variometer", "vt_vario.gng", 5), ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(panel->layout, VntInstrumentPanel::Corners);
    panel->lastWidth = 5.0;
    panel->lastHeight = 3.0;
    for (size_t i = 0; i < 5; ++i)
        doubleClick(instrument(*panel, i));
    EXPECT_EQ(panel->dockedList().size(), 5u);
    EXPECT_EQ(panel->dockGroup()->childCount(), 4u);
    EXPECT_FALSE(shown(*panel, instrument(*panel, 4)));
    struct Corner
    {
        double a, b;
    };
    // Corners are filled in docking order: bottom left, bottom right, top left, top right. With 5
    // by 3 cells the far centres are 5 - 0.5 = 4.5 and 0.5 - 3 = -2.5.
    const Corner corners[] = {{0.5, -0.5}, {4.5, -0.5}, {0.5, -2.5}, {4.5, -2.5}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(cellOf(instrument(*panel, i)).a, corners[i].a, 1e-6) << i;
        EXPECT_NEAR(cellOf(instrument(*panel, i)).b, corners[i].b, 1e-6) << i;
    }
    // Removing the second entry leaves 0, 2, 3, 4 in the list. Corners go by position in it, so 2
    // takes the bottom right, 3 the top left, and 4 becomes visible at the top right.
    doubleClick(instrument(*panel, 1));
    EXPECT_EQ(panel->dockGroup()->childCount(), 4u);
    EXPECT_TRUE(shown(*panel, instrument(*panel, 4)));
    EXPECT_FALSE(shown(*panel, instrument(*panel, 1)));
    EXPECT_NEAR(cellOf(instrument(*panel, 4)).a, 4.5, 1e-6); // top right
    EXPECT_NEAR(cellOf(instrument(*panel, 4)).b, -2.5, 1e-6);
    EXPECT_NEAR(cellOf(instrument(*panel, 2)).a, 4.5, 1e-6); // moved up to bottom right
    EXPECT_NEAR(cellOf(instrument(*panel, 2)).b, -0.5, 1e-6);
}

TEST(InstrumentDock, AnInstrumentWithoutExtentDocksUnscaled)
{
    PanelFixture f;
    TempDir dir;
    GngScene modelScene;
    BtkRefPtr<GngGroup> empty = new GngGroup(&modelScene);
    empty->setName("empty");
    GngNativeIO writer;
    ASSERT_TRUE(writer.write(empty.get(), dir.file("empty.gng")));

    BtkRefPtr<VntInstrumentPanel> panel = new VntInstrumentPanel(&f.scene);
    BtkRefPtr<BareInstrument> bare = new BareInstrument(&f.scene);
    const float pos[3] = {0, 0, 0};
    ASSERT_TRUE(bare->loadModel(dir.file("empty.gng"), pos, 1, 1));
    panel->addChild(bare.get());
    // With a radius of 0 the usual 1 / (2 * radius) would be infinite, so the scale must fall back
    // to 1 and the cell centre must stay finite.
    EXPECT_FLOAT_EQ(bare->getBound().radius, 0.0f);
    doubleClick(bare.get());
    ASSERT_EQ(panel->dockGroup()->childCount(), 1u);
    const Cell cell = cellOf(bare.get());
    EXPECT_FLOAT_EQ(float(cell.scale), 1.0f);
    EXPECT_TRUE(std::isfinite(cell.a) && std::isfinite(cell.b));
}

TEST(InstrumentDock, UndockRemovesEveryEntryOfTheInstrument)
{
    PanelFixture f;
    bool ok = false;
    BtkRefPtr<VntInstrumentPanel> panel = f.read(sections("variometer", "vt_vario.gng", 2), ok);
    ASSERT_TRUE(ok);
    panel->dock(instrument(*panel, 0));
    panel->dock(instrument(*panel, 1));
    // dock() does not look for an earlier entry, so the same instrument now stands in the list
    // twice. One undock() has to remove both, or a stale entry would keep it on the overlay.
    panel->dock(instrument(*panel, 0));
    EXPECT_EQ(panel->dockedList().size(), 3u);
    panel->undock(instrument(*panel, 0));
    ASSERT_EQ(panel->dockedList().size(), 1u);
    EXPECT_EQ(panel->dockedList()[0].get(), instrument(*panel, 1));
    // The one left moves into the first cell, whose centre lies half its dockSize from the left
    // edge.
    EXPECT_NEAR(cellOf(instrument(*panel, 1)).a, panel->dockedList()[0]->dockSize / 2, 1e-6);
}

TEST(InstrumentDock, FindInstrumentWalksUpFromAnyNodeOfItsModel)
{
    PanelFixture f;
    bool ok = false;
    BtkRefPtr<VntInstrumentPanel> panel = f.read(sections("variometer", "vt_vario.gng", 1), ok);
    ASSERT_TRUE(ok);
    VntInstrument* vario = instrument(*panel, 0);
    GngNode* blade = vario->findByName("needle blade");
    ASSERT_NE(blade, nullptr);
    // The search starts at the given node and goes up through its parents, so an instrument finds
    // itself. The panel stands above the instruments and is none itself, so it gives null, as does
    // a null node.
    EXPECT_EQ(VntInstrument::findInstrument(blade), vario);
    EXPECT_EQ(VntInstrument::findInstrument(vario), vario);
    EXPECT_EQ(VntInstrument::findInstrument(panel.get()), nullptr);
    EXPECT_EQ(VntInstrument::findInstrument(nullptr), nullptr);
}
