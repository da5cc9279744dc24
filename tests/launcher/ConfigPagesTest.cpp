// The general, graphics, sound, NMEA and multiplayer settings pages: what load shows and
// what store writes back, over fake device lists.
#include "LauncherTestSupport.h"
#include "SettingsFakes.h"

#include "engine/GngGL.h"
#include "launcher/settings/ConfigDialog.h"
#include "launcher/settings/ConfigGeneralWidget.h"
#include "launcher/settings/ConfigGraphicsWidget.h"
#include "launcher/settings/ConfigJoystickWidget.h"
#include "launcher/settings/JoyGrabDialog.h"
#include "launcher/settings/ConfigMultiplayerWidget.h"
#include "launcher/settings/ConfigNMEAWidget.h"
#include "launcher/settings/ConfigSoundWidget.h"
#include "navdata/VntOptions.h"
#include "support/GlTestContext.h"
#include "support/LogCapture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Looks a control up by its Qt object name, through all levels of the page. The type has to fit
// too: asking for QWidget matches any control, asking for QSlider does not match a QSpinBox. A
// miss is recorded with the name but does not stop the test, so the null pointer goes back to a
// caller that mostly dereferences it at once.
template <class T>
T* control(QWidget& page, const char* name)
{
    T* found = page.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Returns the row texts from top to bottom, so comparing with an expected list checks order and
// count as well as wording. A row with empty text stays in the result as an empty string.
QStringList entries(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The same for a combo box. It reads the entries of the drop-down, not the text in the edit field,
// so text typed into an editable box shows up here only if the box added it as an entry.
QStringList entries(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Shared ground for the page tests. The adapter capabilities are one record for the whole process,
// reached by reference through GngGL::caps(), so the fixture copies it before each test and puts
// it back afterwards. A test may then describe whatever adapter it needs without changing the next
// one.
class SettingsPage : public testing::Test
{
protected:
    void SetUp() override
    {
        // Qt widgets can be built only once an application object exists, so this comes before any
        // test body makes a page.
        launcherApplication();
        savedCaps_ = GngGL::caps();
    }
    void TearDown() override { GngGL::caps() = savedCaps_; }

    // An adapter that has everything the pages ask for.
    static void fullAdapter(float maxAnisotropy = 16, int textureUnits = 8)
    {
        // A reference, so the writes below change the record the pages read. Call this before
        // building a page. Fields not named here keep the values they had.
        GngGLCaps& caps = GngGL::caps();
        caps.initialized = true;
        caps.vertexProgram = caps.shaderObjects = true;
        caps.maxTextureUnits = textureUnits;
        // A largest anisotropy of 0 stands for an adapter without the filter: the default 16 sets
        // the flag, fullAdapter(0) clears it.
        caps.anisotropicFilter = maxAnisotropy > 0;
        caps.maxAnisotropy = maxAnisotropy;
    }

    // The folders the test runs in. The tests take expected paths from here instead of spelling
    // them out.
    LauncherFolders folders;
    // Records the file dialogs a page opens and answers them: with chosenFile unset the dialog
    // counts as cancelled, otherwise that path is the choice.
    RecordingPrompts prompts;

private:
    // Filled in SetUp and written back in TearDown, which GoogleTest also runs after a failed
    // ASSERT in the test body.
    GngGLCaps savedCaps_;
};

// The modes of the display in the examples: two 32-bit sizes at least 640 wide, one
// 16-bit mode and one too narrow.
std::vector<DisplayMode> exampleModes()
{
    // The list is unsorted and holds 1024 x 768 at 60 Hz twice, with 75 Hz ahead of both. A result
    // of {60, 75} for that size therefore means the rates were sorted and the double was dropped.
    return {{1024, 768, 32, 75}, {800, 600, 32, 60}, {1280, 1024, 16, 60}, {1024, 768, 32, 60},
            {600, 400, 32, 60},  {800, 600, 32, 75}, {1024, 768, 32, 60}};
}

} // namespace

// ---------------------------------------------------------------- general

TEST_F(SettingsPage, GeneralSceneryFoldersRoundTripWithEmptyEntries)
{
    // The stored form is one string with semicolons between the folders, the shown form one list
    // row per folder.
    struct Case
    {
        std::string stored;
        QStringList shown;
    };
    // Empty parts count as entries: two semicolons in a row give an empty row between the folders,
    // and an empty string gives one empty row, not an empty list. Dropping them on load would make
    // store write a different string from the one that was read.
    const Case cases[] = {
        {"/data/a;/data/b", {"/data/a", "/data/b"}},
        {"/data/a;;/data/b", {"/data/a", "", "/data/b"}},
        {"", {""}},
        // A backslash is part of a folder name here, not a separator: it stays.
        {"/data/my\\folder", {"/data/my\\folder"}},
        {"/data/\xc3\xa9t\xc3\xa9", {QString::fromUtf8("/data/\xc3\xa9t\xc3\xa9")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ConfigGeneralWidget page;
        VntOptions options;
        options.scenery_path = c.stored;
        page.load(options);
        EXPECT_EQ(entries(control<QListWidget>(page, "scenery_path_list_")), c.shown);
        // Overwritten between load and store, so the comparison below can pass only if store
        // writes the field from the list rows.
        options.scenery_path = "changed";
        page.store(options);
        EXPECT_EQ(options.scenery_path, c.stored);
    }
}

TEST_F(SettingsPage, GeneralLoadsAndStoresItsControls)
{
    // The rope length and units as stored, what the controls show for them, and what store writes
    // afterwards.
    struct Case
    {
        double ropeLength;
        int shownLength;
        int units;
        int unitEntry;
        int storedUnits;
    };
    // The spin box holds whole metres from 10 to 250, and fractions are cut off: 40.9 shows 40,
    // 300.7 shows 250, 9.9 shows 10. The value -1e30 fits no int, and converting it directly is
    // undefined in C++, so the limit has to be applied before the conversion. For units, 1 selects
    // the second entry, while 0, 2 and -5 all select the first and come back as 0.
    const Case cases[] = {{300.7, 250, 2, 0, 0}, {9.9, 10, 1, 1, 1}, {40.9, 40, 0, 0, 0}, {-1e30, 10, -5, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ropeLength);
        ConfigGeneralWidget page;
        VntOptions options;
        options.tow_rope_length = c.ropeLength;
        options.units = c.units;
        options.tow_release_left = true;
        options.qfe_altimeter = false;
        options.show_help_on_startup = false;
        // The slider takes its position from the horizontal speed, cut from 77.9 to 77. The
        // vertical 12 is not shown anywhere and is replaced by 77 on store.
        options.cam_horiz_speed = 77.9;
        options.cam_vert_speed = 12;
        page.load(options);
        EXPECT_EQ(control<QSpinBox>(page, "tow_rope_length_")->value(), c.shownLength);
        EXPECT_EQ(control<QComboBox>(page, "units_")->currentIndex(), c.unitEntry);
        EXPECT_EQ(control<QComboBox>(page, "tug_descent_")->currentText(), QString("Left"));
        EXPECT_EQ(control<QComboBox>(page, "altimeter_setting_")->currentText(), QString("QNH"));
        EXPECT_FALSE(control<QCheckBox>(page, "startup_help_")->isChecked());
        EXPECT_EQ(control<QSlider>(page, "cam_pan_speed_")->value(), 77);
        page.store(options);
        // Unlike some graphics settings, the rope length is not kept when the page is left alone:
        // a stored 300.7 comes back as 250.
        EXPECT_EQ(options.tow_rope_length, c.shownLength);
        EXPECT_EQ(options.units, c.storedUnits);
        EXPECT_TRUE(options.tow_release_left);
        EXPECT_FALSE(options.qfe_altimeter);
        EXPECT_FALSE(options.show_help_on_startup);
        // The one slider drives both camera speeds.
        EXPECT_EQ(options.cam_horiz_speed, 77);
        EXPECT_EQ(options.cam_vert_speed, 77);
    }
}

TEST_F(SettingsPage, GeneralPanSpeedSliderSetsBothCameraSpeeds)
{
    ConfigGeneralWidget page;
    VntOptions options;
    page.load(options);
    control<QSlider>(page, "cam_pan_speed_")->setValue(50);
    page.store(options);
    EXPECT_EQ(options.cam_horiz_speed, 50);
    EXPECT_EQ(options.cam_vert_speed, 50);
}

// Walks the folder list through a cancelled add, a real add, a remove without a selection and the
// removal of every row. The steps build on each other, so their order matters.
TEST_F(SettingsPage, GeneralAddsAndRemovesFolders)
{
    ConfigGeneralWidget page;
    VntOptions options;
    options.scenery_path = "/data/a";
    page.load(options);
    auto* list = control<QListWidget>(page, "scenery_path_list_");

    // Cancelled: nothing added. The chooser starts in the user folder.
    QTest::mouseClick(control<QToolButton>(page, "add_path_button_"), Qt::LeftButton);
    // An ASSERT, because the lines below index the first recorded dialog and would read past the
    // end if the click had opened none.
    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_EQ(prompts.fileDialogs[0].kind, LauncherPrompt::Directory);
    EXPECT_EQ(prompts.fileDialogs[0].title, QString("Choose a directory"));
    EXPECT_EQ(prompts.fileDialogs[0].text, QString::fromStdString(folders.user));
    EXPECT_EQ(list->count(), 1);

    prompts.chosenFile = "/data/new";
    QTest::mouseClick(control<QToolButton>(page, "add_path_button_"), Qt::LeftButton);
    EXPECT_EQ(entries(list), QStringList({"/data/a", "/data/new"}));

    // No current entry: removing does nothing.
    list->setCurrentRow(-1);
    QTest::mouseClick(control<QToolButton>(page, "del_path_button_"), Qt::LeftButton);
    EXPECT_EQ(list->count(), 2);
    // The row is set before each click, so the test does not depend on which row the list makes
    // current after a removal. Going from 1 to 0 keeps both numbers valid; after removing row 0
    // first there would be no row 1.
    for (int row : {1, 0}) {
        list->setCurrentRow(row);
        QTest::mouseClick(control<QToolButton>(page, "del_path_button_"), Qt::LeftButton);
    }
    EXPECT_EQ(list->count(), 0);
    page.store(options);
    // A list without rows stores the same empty string as a list with one empty row, so loading it
    // again shows one empty row.
    EXPECT_EQ(options.scenery_path, "");
}

// ---------------------------------------------------------------- graphics

TEST_F(SettingsPage, GraphicsScreenModesGroupBySizeWithSortedRates)
{
    // Seven modes go in and two sizes come out: the 16-bit 1280 x 1024 and the 600 wide mode are
    // left out, and the rest are grouped by size. The order is by number; as text, "1024 x 768"
    // would come before "800 x 600".
    std::vector<ScreenMode> modes = ConfigGraphicsWidget::buildScreenModes(exampleModes());
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].text, QString("800 x 600"));
    EXPECT_EQ(modes[1].text, QString("1024 x 768"));
    for (const ScreenMode& mode : modes) {
        EXPECT_EQ(mode.refreshes, (std::vector<int>{60, 75}));
        EXPECT_EQ(mode.depth, 32);
    }
    // Width first, then height.
    modes = ConfigGraphicsWidget::buildScreenModes({{1280, 1024, 32, 60}, {1280, 720, 32, 60}, {1024, 1200, 32, 60}});
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_EQ(modes[0].text, QString("1024 x 1200"));
    EXPECT_EQ(modes[1].text, QString("1280 x 720"));
    EXPECT_EQ(modes[2].text, QString("1280 x 1024"));
    // Each of these fails one condition, 600 being under the least width and 24 not being 32 bits.
    // No usable mode gives an empty list, which the page has to cope with.
    EXPECT_TRUE(ConfigGraphicsWidget::buildScreenModes({{600, 400, 32, 60}, {1920, 1080, 24, 60}}).empty());
}

TEST_F(SettingsPage, GraphicsChoosesTheStoredModeOrTheLast)
{
    // Has to exist before the page is built: the page fills its size box in the constructor, as
    // the check of its entries before load shows.
    FakeDisplayModes display(exampleModes());
    fullAdapter();
    struct Case
    {
        int width, height, refresh;
        QString mode, rate;
    };
    const Case cases[] = {
        {800, 600, 75, "800 x 600", "75Hz"},
        {1024, 768, 60, "1024 x 768", "60Hz"},
        {1280, 1024, 60, "1024 x 768", "60Hz"}, // not offered: the last mode
        {800, 600, 50, "800 x 600", "60Hz"},    // unknown rate: the first
    };
    for (const Case& c : cases) {
        // Packs size and rate into one number for the failure message: 800 at 75 Hz reads 8000075.
        SCOPED_TRACE(c.width * 10000 + c.refresh);
        ConfigGraphicsWidget page;
        auto* resolution = control<QComboBox>(page, "screen_res_");
        EXPECT_EQ(entries(resolution), QStringList({"800 x 600", "1024 x 768"}));
        // The rates belong to a size, so this box stays empty until load has picked one.
        EXPECT_EQ(control<QComboBox>(page, "screen_refresh_")->count(), 0);
        VntOptions options;
        options.screen_width = c.width;
        options.screen_height = c.height;
        options.screen_refresh = c.refresh;
        options.fullscreen = true;
        page.load(options);
        EXPECT_EQ(resolution->currentText(), c.mode);
        auto* refresh = control<QComboBox>(page, "screen_refresh_");
        EXPECT_EQ(entries(refresh), QStringList({"60Hz", "75Hz"}));
        EXPECT_EQ(refresh->currentText(), c.rate);
        // Left as shown, the stored mode stays, though this display does not offer it.
        page.store(options);
        EXPECT_EQ(options.screen_width, c.width);
        EXPECT_EQ(options.screen_height, c.height);
        EXPECT_EQ(options.screen_refresh, c.refresh);
        // The shown entries once the user chose them.
        resolution->setCurrentIndex(1 - resolution->currentIndex());
        resolution->setCurrentIndex(1 - resolution->currentIndex());
        // Selects the case's rate by its text, whatever entry the size changes left current, and
        // then moves to the other one. From "75Hz" this ends on "60Hz", so the rate stored below
        // must differ from the case's.
        refresh->setCurrentIndex(entries(refresh).indexOf(c.rate));
        refresh->setCurrentIndex(1 - refresh->currentIndex());
        page.store(options);
        EXPECT_EQ(QString("%1 x %2").arg(options.screen_width).arg(options.screen_height), c.mode);
        EXPECT_NE(QString("%1Hz").arg(options.screen_refresh), c.rate) << "a new rate alone is stored";
        EXPECT_EQ(options.screen_depth, 32);
    }
}

TEST_F(SettingsPage, GraphicsSingleModeShowsItsRatesAndNoModesKeepTheKeys)
{
    fullAdapter();
    {
        // Rates are ordered by number: as text, "144Hz" would come before "60Hz". The braces end
        // this fake's life before the next one, without modes, takes its place.
        FakeDisplayModes display({{1920, 1080, 32, 144}, {1920, 1080, 32, 60}});
        ConfigGraphicsWidget page;
        VntOptions options;
        page.load(options);
        EXPECT_EQ(entries(control<QComboBox>(page, "screen_refresh_")), QStringList({"60Hz", "144Hz"}));
    }
    FakeDisplayModes none;
    ConfigGraphicsWidget page;
    VntOptions options;
    // Values no list offers. With empty boxes there is nothing to choose from, and store has to
    // leave all three as they are instead of writing zeros.
    options.screen_width = 1111;
    options.screen_height = 777;
    options.screen_refresh = 50;
    page.load(options);
    page.store(options);
    EXPECT_EQ(options.screen_width, 1111);
    EXPECT_EQ(options.screen_height, 777);
    EXPECT_EQ(options.screen_refresh, 50);
}

TEST_F(SettingsPage, GraphicsFullscreenSwitchesTheRateControls)
{
    FakeDisplayModes display(exampleModes());
    fullAdapter();
    ConfigGraphicsWidget page;
    VntOptions options;
    options.screen_width = 800;
    options.screen_height = 600;
    options.screen_refresh = 75;
    options.fullscreen = true;
    page.load(options);
    auto* refresh = control<QComboBox>(page, "screen_refresh_");
    auto* label = control<QLabel>(page, "label_26");
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    // The check box acts at once, without another load: the rate and its label are locked as soon
    // as it is cleared.
    control<QCheckBox>(page, "fullscreen_")->setChecked(false);
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_FALSE(label->isEnabled());
    page.store(options);
    EXPECT_FALSE(options.fullscreen);
    // A locked rate box still leaves 75 in the record, so the rate is there again when full screen
    // is switched back on.
    EXPECT_EQ(options.screen_refresh, 75);
}

// The detail sliders' formulas, both ways, in single precision.
TEST_F(SettingsPage, GraphicsDetailSliders)
{
    FakeDisplayModes display(exampleModes());
    fullAdapter();
    // The first line is the record before load, the second the slider positions, the third the
    // record after store.
    struct Case
    {
        double pixScale, treeFar, treeSpread, cloud, texScale;
        int terrain, forestDistance, forestDensity, cloudSlider, texture;
        double storedPixScale, storedTreeFar, storedTreeSpread, storedCloud, storedTexScale;
    };
    // Terrain stores 2 + 8 x (1 - slider / 100), so 4 shows 75 and comes back as 4. Texture stores
    // 0.1 + 0.9 x slider / 99: 0.55 falls at 49.5, is cut to 49 and comes back as 0.5454. Clouds
    // use ten steps per unit. Sliders end at 99, so a terrain scale of 2 shows 99 and comes back
    // as 2.08, while 99 is out of range, shows 0 and comes back as 10.
    const Case cases[] = {
        // Tree distances between the sliders' steps stay as stored while the sliders are
        // left where load put them.
        {4, 3000, 20, 0.5, 1.0, 75, 66, 85, 5, 99, 4, 3000, 20, 0.5, 1.0},
        {10, 1000, 50, 0, 0.1, 0, 0, 0, 0, 0, 10, 1000, 50, 0, 0.1f},
        {99, 4000, 15, 9.95, 0.55, 0, 99, 99, 99, 49, 10, 4000, 15, 9.9f, 0.545454562f},
        {2, 2500, 32.5, 1.0, 5, 99, 50, 50, 10, 99, 2.08f, 2500, 32.5, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixScale);
        ConfigGraphicsWidget page;
        VntOptions options;
        options.terrain_pix_scale = c.pixScale;
        options.tree_far_distance = c.treeFar;
        options.tree_spread_distance = c.treeSpread;
        options.cloud_detail = c.cloud;
        options.terrain_tex_scale = c.texScale;
        page.load(options);
        EXPECT_EQ(control<QSlider>(page, "terrain_detail_")->value(), c.terrain);
        EXPECT_EQ(control<QSlider>(page, "forest_distance_")->value(), c.forestDistance);
        EXPECT_EQ(control<QSlider>(page, "forest_density_")->value(), c.forestDensity);
        EXPECT_EQ(control<QSlider>(page, "cloud_detail_")->value(), c.cloudSlider);
        EXPECT_EQ(control<QSlider>(page, "texture_detail_")->value(), c.texture);
        page.store(options);
        // Compared as floats because the page computes these in single precision. The tree
        // distances are compared as doubles: left alone, they keep the stored number and do not go
        // through the formula.
        EXPECT_FLOAT_EQ(static_cast<float>(options.terrain_pix_scale), static_cast<float>(c.storedPixScale));
        EXPECT_DOUBLE_EQ(options.tree_far_distance, c.storedTreeFar);
        EXPECT_DOUBLE_EQ(options.tree_spread_distance, c.storedTreeSpread);
        EXPECT_FLOAT_EQ(static_cast<float>(options.cloud_detail), static_cast<float>(c.storedCloud));
        EXPECT_FLOAT_EQ(static_cast<float>(options.terrain_tex_scale), static_cast<float>(c.storedTexScale));
    }
    // The terrain slider at 99 stores 2.08 (8 x 0.01 in single precision).
    ConfigGraphicsWidget page;
    VntOptions options;
    page.load(options);
    control<QSlider>(page, "terrain_detail_")->setValue(99);
    page.store(options);
    // The same expression in floats, widened at the end, so the result can be compared exactly. A
    // plain double 2.08 differs in the last digits, hence the tolerance on the next line.
    EXPECT_EQ(options.terrain_pix_scale, static_cast<double>(2.0f + 8.0f * (1.0f - 99.0f / 100.0f)));
    EXPECT_NEAR(options.terrain_pix_scale, 2.08, 1e-6);
    // Moved, the tree sliders store their steps: 1000 + 30 m and 50 - 0.35 m a step.
    control<QSlider>(page, "forest_distance_")->setValue(67);
    control<QSlider>(page, "forest_density_")->setValue(84);
    // Step 67 gives 1000 + 30 x 67 = 3010, and step 84 gives 50 - 0.35 x 84 = 20.6.
    page.store(options);
    EXPECT_DOUBLE_EQ(options.tree_far_distance, 3010);
    EXPECT_DOUBLE_EQ(options.tree_spread_distance, 20.6);
}

TEST_F(SettingsPage, GraphicsAntialiasingAnisotropyAndCacheTables)
{
    FakeDisplayModes display(exampleModes());
    // The stored sample count, the entry shown for it and the count written back.
    struct Fsaa
    {
        int stored, entry, back;
    };
    // The entries stand for 0, 2, 4 and 8 samples. A count of 3 shows the first entry, 16 selects
    // none, and both come back as 0: an unknown count is not kept here, unlike an unknown screen
    // size.
    for (const Fsaa& c : {Fsaa{0, 0, 0}, {2, 1, 2}, {4, 2, 4}, {8, 3, 8}, {16, -1, 0}, {3, 0, 0}}) {
        SCOPED_TRACE(c.stored);
        fullAdapter();
        ConfigGraphicsWidget page;
        VntOptions options;
        options.fsaa = c.stored;
        page.load(options);
        EXPECT_EQ(control<QComboBox>(page, "fsaa_select_")->currentIndex(), c.entry);
        page.store(options);
        EXPECT_EQ(options.fsaa, c.back);
    }
    struct Anisotropy
    {
        float largest;
        double stored;
        QStringList shown;
        QString current;
        double back;
    };
    // The entries double from 1x up to the adapter's largest value. A stored value that is not
    // among them falls back to 2x, so 3 becomes 2, and so does 16 on an adapter that ends at 4.
    // Where 1x is the only entry, 4 becomes 1. Without the filter the box is empty and locked, and
    // store writes 1.
    const Anisotropy anisotropies[] = {
        {16, 3, {"1x (off)", "2x", "4x", "8x", "16x"}, "2x", 2},
        {16, 8, {"1x (off)", "2x", "4x", "8x", "16x"}, "8x", 8},
        {16, 1, {"1x (off)", "2x", "4x", "8x", "16x"}, "1x (off)", 1},
        {4, 16, {"1x (off)", "2x", "4x"}, "2x", 2},
        {1, 4, {"1x (off)"}, "1x (off)", 1},
        {0, 4, {}, "", 1}, // no anisotropic filtering
    };
    for (const Anisotropy& c : anisotropies) {
        SCOPED_TRACE(c.largest * 100 + c.stored);
        fullAdapter(c.largest);
        ConfigGraphicsWidget page;
        VntOptions options;
        options.anisotropic_filter = c.stored;
        page.load(options);
        auto* filter = control<QComboBox>(page, "anis_filter_");
        EXPECT_EQ(entries(filter), c.shown);
        EXPECT_EQ(filter->currentText(), c.current);
        EXPECT_EQ(filter->isEnabled(), c.largest > 0);
        EXPECT_EQ(control<QLabel>(page, "anis_label_")->isEnabled(), c.largest > 0);
        page.store(options);
        EXPECT_EQ(options.anisotropic_filter, c.back);
        // Store writes the value on show but leaves the flag alone, so a fallback is not mistaken
        // for something the user asked for.
        EXPECT_FALSE(options.anisotropicFilterChosen) << "shown, not chosen";
    }
    {
        // A pick in the box, even of the entry already shown, is the user's choice.
        fullAdapter(16);
        ConfigGraphicsWidget page;
        VntOptions options;
        page.load(options);
        auto* filter = control<QComboBox>(page, "anis_filter_");
        // Qt emits activated when a user picks an entry, not when code sets the index, and a pick
        // of the current entry changes no index. The test therefore emits the signal itself.
        emit filter->activated(filter->currentIndex());
        page.store(options);
        EXPECT_TRUE(options.anisotropicFilterChosen);
        EXPECT_EQ(options.anisotropic_filter, 2.0);
    }
    // The cache size in bytes for each of the six entries, in the order of the box.
    const int bytes[] = {28000000, 56000000, 118000000, 246000000, 502000000, 1014000000};
    fullAdapter();
    // Index 6 lies one past the last entry and selects none. The size is not set here: the
    // 60000000 checked below is what a new VntOptions holds, and it matches no entry.
    for (int index = 0; index <= 6; ++index) {
        SCOPED_TRACE(index);
        ConfigGraphicsWidget page;
        VntOptions options;
        options.texture_cache_idx = index;
        page.load(options);
        auto* memory = control<QComboBox>(page, "gfx_mem_");
        EXPECT_EQ(memory->currentIndex(), index < 6 ? index : -1);
        // Left as shown, the stored size stays, though it is none of the entries'.
        page.store(options);
        EXPECT_EQ(options.texture_cache_size, 60000000);
        EXPECT_EQ(options.texture_cache_idx, index);
        // Picks an entry other than the one shown, so that the index really changes: 0 goes to 1,
        // 5 wraps to 0, and the unknown 6 goes to 1.
        const int chosen = (index + 1) % 6;
        memory->setCurrentIndex(chosen);
        page.store(options);
        EXPECT_EQ(options.texture_cache_size, bytes[chosen]);
        EXPECT_EQ(options.texture_cache_idx, chosen);
    }
}

TEST_F(SettingsPage, GraphicsLocksTheForestOnAWeakAdapter)
{
    FakeDisplayModes display(exampleModes());
    struct Case
    {
        bool programs;
        int units;
        const char* warning;
    };
    // One condition fails per row, the other being met: too few texture units with shaders
    // present, then enough units without shaders. The expected warning names the reason.
    const Case cases[] = {
        {true, 2, "Warning: Disabling forest rendering (# texture units = 2)"},
        {false, 8, "Warning: Disabling forest rendering (missing ARB_vertex_program)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        fullAdapter(16, c.units);
        GngGL::caps().shaderObjects = c.programs;
        // Starts before the page is built, so it catches the warning whether it is logged during
        // construction or during load.
        LogCapture log;
        ConfigGraphicsWidget page;
        VntOptions options;
        options.use_forest = true;
        page.load(options);
        EXPECT_TRUE(log.contains(c.warning));
        auto* forest = control<QCheckBox>(page, "draw_forest_");
        EXPECT_FALSE(forest->isChecked());
        EXPECT_FALSE(forest->isEnabled());
        EXPECT_EQ(forest->toolTip(), QString("Your graphics hardware doesn't support this feature"));
        page.store(options);
        // The lock reaches the record as well: use_forest was true before load and is false after
        // store.
        EXPECT_FALSE(options.use_forest);
    }
    // Four texture units are enough where two were not; nothing is logged and the forest stays on.
    fullAdapter(16, 4);
    LogCapture log;
    ConfigGraphicsWidget page;
    VntOptions options;
    page.load(options);
    EXPECT_FALSE(log.contains("Disabling forest"));
    EXPECT_TRUE(control<QCheckBox>(page, "draw_forest_")->isEnabled());
    page.store(options);
    EXPECT_TRUE(options.use_forest);
}

TEST_F(SettingsPage, GraphicsSwitchesAndAdapterText)
{
    FakeDisplayModes display(exampleModes());
    fullAdapter();
    // Both states are needed: a switch that is stuck, or that store does not write, would agree
    // with one pass but not with the other.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        ConfigGraphicsWidget page;
        VntOptions options;
        options.terrain_shadows = options.use_fog = options.terrain_noise = options.env_mapping = on;
        options.sun_glare = options.lens_flare = options.g_effects = on;
        options.use_fbo = options.use_mipmaps = options.use_display_lists = on;
        // Stored the other way round from its check box: use_triang_strips_ is checked when
        // use_triangle_lists is false.
        options.use_triangle_lists = !on;
        options.use_vbo = true;
        options.canopy_reflection_mode = on ? 2 : 0;
        page.load(options);
        for (const char* name : {"shadows_", "fog_", "terrain_noise_", "env_map_", "sun_glare_", "lens_flare_",
                                 "g_effects_", "use_fbo_", "use_mipmaps_", "use_dlist_", "use_triang_strips_"})
            EXPECT_EQ(control<QCheckBox>(page, name)->isChecked(), on) << name;
        // Store goes into a second record, so the values checked below have to travel through the
        // page and cannot be left over from the loaded one.
        VntOptions back;
        back.use_vbo = true;
        page.store(back);
        EXPECT_EQ(back.terrain_shadows, on);
        EXPECT_EQ(back.use_fog, on);
        EXPECT_EQ(back.terrain_noise, on);
        EXPECT_EQ(back.env_mapping, on);
        EXPECT_EQ(back.sun_glare, on);
        EXPECT_EQ(back.lens_flare, on);
        EXPECT_EQ(back.g_effects, on);
        EXPECT_EQ(back.use_fbo, on);
        EXPECT_EQ(back.use_mipmaps, on);
        EXPECT_EQ(back.use_display_lists, on);
        EXPECT_EQ(back.use_triangle_lists, !on);
        // Store clears use_vbo in both passes, although it was true in the loaded record and in
        // this one.
        EXPECT_FALSE(back.use_vbo);
        EXPECT_EQ(back.canopy_reflection_mode, on ? 2 : 0);
        // No GL context is current here: the three texts are empty.
        EXPECT_EQ(control<QTextBrowser>(page, "adapter_info_")->toPlainText().simplified(),
                  QString("Vendor: Renderer: Version:"));
        EXPECT_EQ(control<QTabWidget>(page, "tabWidget")->currentIndex(), 0);
    }
}

// The adapter texts come from the GL context current at load.
TEST_F(SettingsPage, GraphicsAdapterTextFromTheCurrentContext)
{
    FakeDisplayModes display(exampleModes());
    fullAdapter();
    // Made before load, because that is when the page reads the strings, and kept alive for the
    // glGetString calls below, which need a current context too.
    GlTestContext gl;
    ASSERT_TRUE(gl.valid());
    ConfigGraphicsWidget page;
    VntOptions options;
    page.load(options);
    const QString vendor = QString::fromLatin1(reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    const QString version = QString::fromLatin1(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    const QString text = control<QTextBrowser>(page, "adapter_info_")->toPlainText();
    EXPECT_TRUE(text.startsWith("Vendor: " + vendor + "\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nVersion: " + version)) << text.toStdString();
}

// ---------------------------------------------------------------- sound

TEST_F(SettingsPage, SoundVolumesThroughSinglePrecision)
{
    FakeSoundDevices sound({"A", "B"});
    struct Case
    {
        double volume;
        int slider;
        float stored;
    };
    // Sliders run from 0 to 100 and fractions are cut: 0.289 shows 28 and is stored as 0.28, and
    // 1.5 is limited to 100 and stored as 1.
    for (const Case& c : {Case{0.55, 55, 0.55f}, {1.0, 100, 1.0f}, {0, 0, 0.0f}, {1.5, 100, 1.0f}, {0.289, 28, 0.28f}}) {
        SCOPED_TRACE(c.volume);
        ConfigSoundWidget page;
        VntOptions options;
        options.master_volume = options.fx_volume = options.vario_volume = c.volume;
        page.load(options);
        for (const char* name : {"master_volume_", "fx_volume_", "vario_volume_"})
            EXPECT_EQ(control<QSlider>(page, name)->value(), c.slider) << name;
        page.store(options);
        // An exact comparison with the widened float: 0.55f and 0.55 are different doubles, and
        // store writes the former.
        EXPECT_EQ(options.master_volume, static_cast<double>(c.stored));
        EXPECT_EQ(options.fx_volume, static_cast<double>(c.stored));
        EXPECT_EQ(options.vario_volume, static_cast<double>(c.stored));
    }
}

TEST_F(SettingsPage, SoundDeviceChoice)
{
    struct Case
    {
        std::vector<std::string> devices;
        std::string stored;
        QString current;
        std::string back;
    };
    // The devices present, the stored name, the name shown, and the name after a store with the
    // box left alone. The last two differ when the stored device is missing or empty: the box
    // needs something to show, but the record keeps what it had.
    const Case cases[] = {
        {{"A", "B"}, "B", "B", "B"},
        {{"A", "B"}, "C", "A", "C"}, // not offered: shown as the first, kept while left alone
        {{"A", "B", "A"}, "A", "A", "A"},
        {{}, "B", "", "B"},
        {{"A"}, "", "A", ""}, // none chosen yet: the system's default device
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        FakeSoundDevices sound(c.devices);
        ConfigSoundWidget page;
        VntOptions options;
        options.sound_device = c.stored;
        page.load(options);
        auto* device = control<QComboBox>(page, "sound_device_");
        EXPECT_EQ(device->currentText(), c.current);
        page.store(options);
        EXPECT_EQ(options.sound_device, c.back);
        // A pick of the entry shown is the user's choice.
        if (device->count() > 0) {
            emit device->activated(device->currentIndex());
            page.store(options);
            EXPECT_EQ(options.sound_device, c.current.toStdString());
        }
    }
    // Of two equal names the last is current.
    FakeSoundDevices sound({"A", "B", "A"});
    ConfigSoundWidget page;
    VntOptions options;
    options.sound_device = "A";
    page.load(options);
    EXPECT_EQ(control<QComboBox>(page, "sound_device_")->currentIndex(), 2);
}

TEST_F(SettingsPage, SoundDisabledLocksTheRowsButStoresThem)
{
    FakeSoundDevices sound({"A", "B"});
    ConfigSoundWidget page;
    VntOptions options;
    options.enable_sound = false;
    options.master_volume = 0.3;
    page.load(options);
    // The four controls and their labels. They have different types, so they are looked up as
    // plain QWidget.
    const char* rows[] = {"sound_device_", "master_volume_", "fx_volume_", "vario_volume_",
                          "label",         "label_3",        "label_4",    "label_5"};
    for (const char* name : rows)
        EXPECT_FALSE(control<QWidget>(page, name)->isEnabled()) << name;
    page.store(options);
    EXPECT_FALSE(options.enable_sound);
    // A locked slider is still stored: 0.3 goes through position 30 and comes back in single
    // precision.
    EXPECT_EQ(options.master_volume, static_cast<double>(0.3f));
    control<QCheckBox>(page, "enable_sound_")->setChecked(true);
    for (const char* name : rows)
        EXPECT_TRUE(control<QWidget>(page, name)->isEnabled()) << name;
}

TEST_F(SettingsPage, SoundDeviceListsAndTheirLog)
{
    struct Case
    {
        SoundDeviceList::Enumeration kind;
        bool listed;
        const char* line;
        int entries;
    };
    const Case cases[] = {
        {SoundDeviceList::All, true, "(ALC_enumerate_all_EXT)", 2},
        {SoundDeviceList::Default, true, "(Default device)", 2},
        {SoundDeviceList::All, false, " - none", 0},
        {SoundDeviceList::None, true, "OpenAL devices", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FakeSoundDevices sound({"Speakers", "Headset"}, c.kind);
        sound.list.listed = c.listed;
        // The fake starts with two names, so the cases without a list need them taken out before
        // the page reads it. The page does that in its constructor, which is why no load follows.
        if (!c.listed || c.kind == SoundDeviceList::None)
            sound.list.names.clear();
        LogCapture log;
        ConfigSoundWidget page;
        EXPECT_TRUE(log.contains(c.line));
        EXPECT_EQ(control<QComboBox>(page, "sound_device_")->count(), c.entries);
        // The heading is logged even when the list could not be had, followed by " - none"; it is
        // missing only where there is no way to ask for devices.
        EXPECT_EQ(log.contains("list of all available output devices:"), c.kind != SoundDeviceList::None);
        if (c.entries) {
            EXPECT_TRUE(log.contains("   Headset"));
        }
    }
}

// ---------------------------------------------------------------- NMEA

TEST_F(SettingsPage, NmeaPortList)
{
    struct Case
    {
        QStringList present;
        std::string stored;
        QStringList shown;
        QString current;
        std::string back; // stored again; "before" when nothing is
    };
    // A port with a known device file is shown as "/dev/ttyUSB0 (COM3)" but stored as plain
    // "COM3". A stored port that is not on the list is added at the end as it stands, so COM12 and
    // /dev/pts/3 can be current. An empty one adds an empty entry, and store then writes nothing.
    const Case cases[] = {
        {{"COM1", "COM3"}, "COM3", {"/dev/ttyS0 (COM1)", "/dev/ttyUSB0 (COM3)"}, "/dev/ttyUSB0 (COM3)", "COM3"},
        {{"COM1", "COM3"}, "COM12", {"/dev/ttyS0 (COM1)", "/dev/ttyUSB0 (COM3)", "COM12"}, "COM12", "COM12"},
        {{}, "COM1", {"COM1"}, "COM1", "COM1"},
        {{"COM1"}, "", {"/dev/ttyS0 (COM1)", ""}, "", "before"},
        {{"COM2"}, "/dev/pts/3", {"COM2", "/dev/pts/3"}, "/dev/pts/3", "/dev/pts/3"}, // COM2 maps to nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        FakeSerialPorts ports(c.present, {{"COM1", "/dev/ttyS0"}, {"COM3", "/dev/ttyUSB0"}});
        ConfigNMEAWidget page;
        // The constructor asks for COM1 to COM10 in this order, before any options are loaded.
        // COM12 is outside that range and can come only from the record.
        EXPECT_EQ(ports.asked, QStringList({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
                                            "COM10"}));
        VntOptions options;
        options.nmea_port = c.stored;
        page.load(options);
        auto* port = control<QComboBox>(page, "nmea_port_");
        EXPECT_EQ(entries(port), c.shown);
        EXPECT_EQ(port->currentText(), c.current);
        // A marker between load and store: if it is still there afterwards, store left the port
        // alone.
        options.nmea_port = "before";
        page.store(options);
        EXPECT_EQ(options.nmea_port, c.back);
    }
}

TEST_F(SettingsPage, NmeaTypedPortIsStoredAndAClearedOneKeepsTheOld)
{
    FakeSerialPorts ports({"COM1", "COM3"});
    ConfigNMEAWidget page;
    VntOptions options;
    options.use_nmea = true;
    options.nmea_port = "COM3";
    page.load(options);
    auto* port = control<QComboBox>(page, "nmea_port_");
    EXPECT_TRUE(port->isEnabled());
    port->lineEdit()->clear();
    QTest::keyClicks(port->lineEdit(), "/dev/ttyACM0");
    // By default an editable QComboBox adds the typed text as an entry on Return. The count of 2
    // below shows that this one does not.
    QTest::keyClick(port->lineEdit(), Qt::Key_Return);
    page.store(options);
    EXPECT_EQ(options.nmea_port, "/dev/ttyACM0");
    EXPECT_EQ(port->count(), 2); // typed, not added

    // An empty field is not taken as a port: the record keeps the name from the store before.
    port->lineEdit()->clear();
    page.store(options);
    EXPECT_EQ(options.nmea_port, "/dev/ttyACM0");
    EXPECT_TRUE(options.use_nmea);
}

TEST_F(SettingsPage, NmeaDisabledLocksThePortButStoresIt)
{
    FakeSerialPorts ports({"COM1", "COM2"});
    ConfigNMEAWidget page;
    VntOptions options;
    options.use_nmea = false;
    options.nmea_port = "COM2";
    page.load(options);
    EXPECT_FALSE(control<QComboBox>(page, "nmea_port_")->isEnabled());
    EXPECT_FALSE(control<QLabel>(page, "label")->isEnabled());
    options.nmea_port = "x";
    page.store(options);
    EXPECT_EQ(options.nmea_port, "COM2");
    EXPECT_FALSE(options.use_nmea);
}

// ---------------------------------------------------------------- multiplayer

TEST_F(SettingsPage, MultiplayerConnectionTable)
{
    struct Case
    {
        int chosen;
        int index, in, out;
    };
    // The row picked, then the index and the two rates that store writes for it. Rates can differ
    // by direction, as in row 8 with 7200 in and 900 out, and row 14 stores 0 for both.
    const Case cases[] = {
        {8, 8, 7200, 900},       {14, 14, 0, 0},           {13, 13, 125000, 32000}, {0, 0, 4200, 4200},
        {1, 1, 7200, 4200},      {9, 9, 12500000, 12500000}, {12, 12, 125000, 32000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        ConfigMultiplayerWidget page;
        auto* bandwidth = control<QComboBox>(page, "bandwidth_");
        ASSERT_EQ(bandwidth->count(), 15);
        EXPECT_EQ(bandwidth->currentIndex(), 12);
        VntOptions options;
        // Row 3 is none of the rows picked above, so each pick changes the index, and a rate of 1
        // occurs nowhere in the table, so a rate that was not written would be noticed.
        options.bandwidth_idx = 3;
        options.bandwidth_in = options.bandwidth_out = 1;
        page.load(options);
        EXPECT_EQ(bandwidth->currentIndex(), 3);
        bandwidth->setCurrentIndex(c.chosen);
        page.store(options);
        EXPECT_EQ(options.bandwidth_idx, c.index);
        EXPECT_EQ(options.bandwidth_in, c.in);
        EXPECT_EQ(options.bandwidth_out, c.out);
    }
    ConfigMultiplayerWidget page;
    EXPECT_EQ(control<QComboBox>(page, "bandwidth_")->itemText(8), QString("Mobile GPRS"));
    EXPECT_EQ(control<QComboBox>(page, "bandwidth_")->itemText(12), QString("Don't know (Broadband)"));
}

TEST_F(SettingsPage, MultiplayerStoredIndexLoadsAndAnUnknownOneKeepsTheRates)
{
    struct Case
    {
        int stored;
        int current;
        int index, in, out;
    };
    // Row 13 normally stands for 125000 and 32000, yet 111 and 222 stay, because loading a row is
    // not choosing it. The indexes 20 and -3 select nothing and are written back unchanged, not as
    // -1.
    for (const Case& c : {Case{13, 13, 13, 111, 222}, {20, -1, 20, 111, 222}, {-3, -1, -3, 111, 222}}) {
        SCOPED_TRACE(c.stored);
        ConfigMultiplayerWidget page;
        VntOptions options;
        options.bandwidth_idx = c.stored;
        options.bandwidth_in = 111;
        options.bandwidth_out = 222;
        options.chat_autopilot = true;
        page.load(options);
        EXPECT_EQ(control<QComboBox>(page, "bandwidth_")->currentIndex(), c.current);
        EXPECT_TRUE(control<QCheckBox>(page, "chat_auto_pilot_")->isChecked());
        // Changes another control on the same page, which must not make store rewrite the
        // connection as well.
        control<QCheckBox>(page, "chat_auto_pilot_")->setChecked(false);
        page.store(options);
        EXPECT_EQ(options.bandwidth_idx, c.index);
        EXPECT_EQ(options.bandwidth_in, c.in);
        EXPECT_EQ(options.bandwidth_out, c.out);
        EXPECT_FALSE(options.chat_autopilot);
    }
    // A pick of the row shown is the user's choice: its rates.
    ConfigMultiplayerWidget page;
    VntOptions options;
    options.bandwidth_in = 111;
    page.load(options);
    auto* bandwidth = control<QComboBox>(page, "bandwidth_");
    emit bandwidth->activated(bandwidth->currentIndex());
    page.store(options);
    EXPECT_EQ(options.bandwidth_in, 125000);
    EXPECT_EQ(options.bandwidth_out, 32000);
}

// ---------------------------------------------------------------- the six pages together

// OK on pages the pilot did not touch writes the options back as they were, though this
// display has no 1280 x 800 mode, the record's cache size, connection rates and tree
// distances are none of the pages' steps, and no sound device was chosen yet.
TEST_F(SettingsPage, UntouchedPagesStoreTheOptionsAsTheyWere)
{
    FakeDisplayModes display(exampleModes());
    FakeSoundDevices sound({"OpenAL Soft", "USB Headset"});
    FakeSerialPorts ports({"COM1"});
    FakeJoysticks sticks({flightStick()});
    // Static state that outlives a single dialog. Clearing it keeps earlier tests in the same
    // process from influencing this one.
    ConfigJoystickWidget::resetDefaultsGiven();
    fullAdapter();
    VntOptions options; // with the graphics defaults of a first start
    options.scenery_path = folders.data + "/scenery";
    options.texture_cache_idx = 3;
    // These three lie on steps their controls can show, so they survive the trip through the page:
    // 4.0 is terrain slider 75, 2.0 is the "2x" entry and 4 is the third antialiasing entry.
    options.terrain_pix_scale = 4.0;
    options.anisotropic_filter = 2.0;
    options.fsaa = 4;
    // The whole record as text, so a change to any field written there fails the comparison,
    // including fields no single-page test looks at.
    const std::string before = options.toText();
    ConfigDialog dialog(nullptr);
    dialog.loadModules(options);
    dialog.storeModules(options);
    EXPECT_EQ(options.toText(), before);
}

TEST_F(SettingsPage, AllSixPagesInTheDialogSavedAsPictures)
{
    FakeDisplayModes display(exampleModes());
    FakeSoundDevices sound({"OpenAL Soft", "USB Headset"});
    FakeSerialPorts ports({"COM1", "COM3"});
    FakeJoysticks sticks({flightStick()});
    ConfigJoystickWidget::resetDefaultsGiven();
    fullAdapter();
    VntOptions options;
    options.scenery_path = folders.data + "/scenery;/home/pilot/scenery";
    options.enable_sound = true;
    options.sound_device = "USB Headset";
    options.use_nmea = true;
    options.nmea_port = "COM3";
    options.fullscreen = true;
    options.screen_width = 1024;
    options.screen_height = 768;
    GlTestContext gl; // the adapter texts come from the current context
    ConfigDialog dialog(nullptr);
    dialog.loadModules(options);
    dialog.resize(760, 560);
    dialog.show();
    // Indexed by page number, so the order has to follow the dialog's pages and the array needs at
    // least PageCount names; a new page needs a new name here.
    const char* names[] = {"general", "graphics", "sound", "joystick", "multiplayer", "nmea"};
    for (int page = 0; page < ConfigDialog::PageCount; ++page) {
        dialog.showModule(page);
        // Runs the event loop for a moment, so the page is laid out and painted before its picture
        // is taken.
        QTest::qWait(30);
        const QString path = QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/launcher-settings-" +
                                                    names[page] + ".png");
        // Saving does not create folders: the tests folder under the build directory must exist,
        // or this fails.
        EXPECT_TRUE(dialog.grab().save(path)) << names[page];
    }
    // The same file naming for pictures outside the page loop. It takes any widget, as the grab
    // dialog is a window of its own.
    auto save = [](QWidget& widget, const char* name) {
        EXPECT_TRUE(widget.grab().save(
            QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/launcher-settings-" + name + ".png")));
    };
    dialog.showModule(ConfigDialog::Graphics);
    dialog.findChild<QTabWidget*>("tabWidget")->setCurrentIndex(1);
    QTest::qWait(30);
    save(dialog, "graphics-detail");
    JoyGrabDialog grab(&dialog);
    grab.setMessage("Move the Joystick axis you want as \"Airbrakes\" axis.");
    grab.show();
    QTest::qWait(30);
    save(grab, "joystick-grab");
    grab.hide();
    // Stores after all pages were shown and a tab was switched, which must not count as a change
    // to the settings. The sound device, port and screen size here are all offered by the fakes.
    dialog.storeModules(options);
    EXPECT_EQ(options.sound_device, "USB Headset");
    EXPECT_EQ(options.nmea_port, "COM3");
    EXPECT_EQ(options.screen_width, 1024);
    // The joystick settings have a file of their own in the user folder, apart from the options
    // record.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folders.userFile("joystick.dat"))));
}
