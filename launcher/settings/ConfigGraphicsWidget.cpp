/*
 * Offers the graphics options on four tabs and converts between their stored units and slider
 * positions or list rows. The constructor builds the controls and collects the screen modes; load
 * fills the controls and the lists that depend on the hardware, and store reads them back. Slider
 * positions are coarser than some stored values, and a list may lack the stored entry, so for the
 * screen mode, the texture cache and the forest distances store writes only after a change. Row
 * numbers are indexes into modes_, its refresh rates and the tables below, so lists and tables
 * must keep the same order.
 */
#include "launcher/settings/ConfigGraphicsWidget.h"

#include "base/BtkLogger.h"
#include "engine/GngGL.h"
#include "launcher/settings/ConfigPageParts.h"
#include "navdata/VntOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSlider>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

using namespace ConfigPageParts;

namespace {

// Cache size for each row of the graphics memory list: "128Mb" is row 2 and gives 118000000.
const int cacheBytes[] = {28000000, 56000000, 118000000, 246000000, 502000000, 1014000000};
// Sample count for each antialiasing row. The list has four rows, so the fifth count can be
// recognised by load but not picked by the user.
const int fsaaSamples[] = {0, 2, 4, 8, 16};

// The names after # are object names: the four tab names must match those passed to newTab in
// buildForm, or the tabs lose their black background.
const char* const graphicsStyle = R"(QWidget#ConfigGraphicsWidget { background-color: #000; border-radius: 10px; }
QTextBrowser { background-color: #333; border-radius: 4px; }
QTabWidget::pane { background-color: black; border: none; border-radius: 10px; }
QTabWidget::tab-bar { alignment: center; }
QTabBar::tab { color: #cccccc; background-color: #000; border-top-left-radius: 4px; border-top-right-radius: 4px;
  padding: 4px 6px; min-width: 8ex; }
QTabBar::tab:hover { color: white; }
QTabBar::tab:selected { color: white; background-color: #0078bd; }
QLabel#graphicsCardLabel { font-family: "Liberation Sans Narrow"; font-weight: normal; font-size: 16px; }
QWidget#tab, QWidget#detail_tab, QWidget#tab_3, QWidget#tab_4 { background-color: black; }
)";

// glGetString needs a current context. Without one, or when the driver returns null, the result is
// an empty string.
QString glText(unsigned name)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return QString();
    const GLubyte* text = context->functions()->glGetString(name);
    return text ? QString::fromLatin1(reinterpret_cast<const char*>(text)) : QString();
}

} // namespace

// The resolution list is filled before its signal is connected: the first item added becomes
// current, which would otherwise call screenResChanged and fill the rate list.
ConfigGraphicsWidget::ConfigGraphicsWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("ConfigGraphicsWidget");
    resize(543, 428);
    buildForm();
    modes_ = buildScreenModes(DisplayModeProvider::current().modes());
    resolution_->clear();
    for (const ScreenMode& mode : modes_)
        resolution_->addItem(mode.text);
    // The rate list stays empty until a mode is chosen.
    refresh_->clear();
    terrainDetail_->setValue(100);
    // The same formula as in load for a texture scale of 1.0, the top of its range; a scale of 0.1
    // would give 0.
    textureDetail_->setValue(
        truncated((textureDetail_->maximum() - textureDetail_->minimum()) * (1.0f - 0.1f) / 0.9f));
    connect(resolution_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConfigGraphicsWidget::screenResChanged);
}

ConfigGraphicsWidget::~ConfigGraphicsWidget() = default;

// Turns the display's flat list of modes into one entry per size with its refresh rates. 1920 x
// 1080 reported at 60, 59 and 60 Hz becomes a single entry with 59 and 60. An empty input gives an
// empty list, which load and store both allow for.
std::vector<ScreenMode> ConfigGraphicsWidget::buildScreenModes(const std::vector<DisplayMode>& modes)
{
    // (width x 1000 + height) x depth orders the sizes by width, then height.
    std::map<long long, ScreenMode> groups;
    for (const DisplayMode& mode : modes) {
        if (mode.depth != 32 || mode.width < 640)
            continue;
        // 1920 x 1080 gives 1921080 x 32 = 61474560. The depth is 32 for every mode that gets
        // here, so it does not affect the order.
        const long long key = (static_cast<long long>(mode.width) * 1000 + mode.height) * mode.depth;
        ScreenMode& group = groups[key];
        group.width = mode.width;
        group.height = mode.height;
        group.depth = 32;
        group.refreshes.push_back(mode.refresh);
    }
    std::vector<ScreenMode> list;
    for (auto& [key, group] : groups) {
        std::sort(group.refreshes.begin(), group.refreshes.end());
        // unique drops only neighbouring duplicates, hence the sort before it. The final order is
        // also the row order of the rate list.
        group.refreshes.erase(std::unique(group.refreshes.begin(), group.refreshes.end()), group.refreshes.end());
        group.text = QString("%1 x %2").arg(group.width).arg(group.height);
        list.push_back(group);
    }
    return list;
}

// Builds the tabs one after another. The helpers capture tab and form by reference, so a control
// or row goes to the tab opened by the latest newTab call; moving a block past a newTab call moves
// its controls to another tab.
void ConfigGraphicsWidget::buildForm()
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(pageStyle("ConfigGraphicsWidget", graphicsStyle));
    auto* layout = new QVBoxLayout(this);
    addHeading(this, layout, "label_4", ":/images/iconmonstr-computer-5-64.png", tr("Graphics"));
    tabs_ = named<QTabWidget>(this, "tabWidget");
    layout->addWidget(tabs_);

    QFormLayout* form = nullptr;
    QWidget* tab = nullptr;
    auto newTab = [&](const char* name, const QString& title) {
        tab = named<QWidget>(tabs_, name);
        tab->setAttribute(Qt::WA_StyledBackground);
        form = formLayout("formLayout", 9, 20, 20, 20, 20);
        tab->setLayout(form);
        tabs_->addTab(tab, title);
    };
    auto row = [&](const char* labelName, const QString& text, QWidget* control) {
        QLabel* rowLabel = label(tab, labelName, text);
        form->addRow(rowLabel, control);
        return rowLabel;
    };
    auto check = [&](const char* name) { return named<QCheckBox>(tab, name); };
    auto combo = [&](const char* name, const QStringList& items) {
        auto* control = named<QComboBox>(tab, name);
        control->addItems(items);
        return control;
    };
    auto slider = [&](const char* name) {
        auto* control = named<QSlider>(tab, name);
        control->setOrientation(Qt::Horizontal);
        control->setMinimumWidth(160);
        return control;
    };

    newTab("tab", tr("Adapter"));
    resolution_ = combo("screen_res_", {});
    row("label_2", tr("Screen resolution"), resolution_);
    fullscreen_ = check("fullscreen_");
    row("label_12", tr("Fullscreen"), fullscreen_);
    refresh_ = combo("screen_refresh_", {});
    refresh_->setMinimumWidth(124);
    // Matches the unticked fullscreen box. toggled is emitted only on a change, so the starting
    // state has to be set by hand.
    refresh_->setEnabled(false);
    refreshLabel_ = row("label_26", tr("Refresh rate"), refresh_);
    refreshLabel_->setEnabled(false);
    memory_ = combo("gfx_mem_", {"32Mb", "64Mb", "128Mb", "256Mb", "512Mb", "1Gb+"});
    // These three record whether the user made a choice: load marks them with loaded() once the
    // lists are set, and store asks chosen() before it overwrites the options.
    modeChoice_.watch(resolution_);
    refreshChoice_.watch(refresh_);
    cacheChoice_.watch(memory_);
    memory_->setMinimumWidth(124);
    row("label_3", tr("Graphics Memory"), memory_);
    form->addRow(label(tab, "graphicsCardLabel", tr("Graphics card information")));
    adapter_ = named<QTextBrowser>(tab, "adapter_info_");
    form->addRow(adapter_);
    connect(fullscreen_, &QCheckBox::toggled, refresh_, &QWidget::setEnabled);
    connect(fullscreen_, &QCheckBox::toggled, refreshLabel_, &QWidget::setEnabled);

    newTab("detail_tab", tr("Detail"));
    textureDetail_ = slider("texture_detail_");
    row("label", tr("Texture detail"), textureDetail_);
    terrainDetail_ = slider("terrain_detail_");
    row("label_5", tr("Terrain detail"), terrainDetail_);
    cloudDetail_ = slider("cloud_detail_");
    row("label_6", tr("Cloud detail"), cloudDetail_);
    drawForest_ = check("draw_forest_");
    row("label_11", tr("Draw forest"), drawForest_);
    forestDistance_ = slider("forest_distance_");
    row("label_9", tr("Forest distance"), forestDistance_);
    forestDensity_ = slider("forest_density_");
    row("label_10", tr("Forest density"), forestDensity_);

    newTab("tab_3", tr("Effects"));
    canopy_ = combo("cp_reflect_", {tr("Off"), tr("Static"), tr("Dynamic")});
    row("label_13", tr("Canopy reflections"), canopy_);
    envMap_ = check("env_map_");
    row("label_14", tr("Aircraft reflections"), envMap_);
    shadows_ = check("shadows_");
    row("label_15", tr("Aircraft Shadows"), shadows_);
    fog_ = check("fog_");
    row("label_16", tr("Fog/Haze"), fog_);
    terrainNoise_ = check("terrain_noise_");
    row("label_17", tr("Terrain noise"), terrainNoise_);
    sunGlare_ = check("sun_glare_");
    row("label_18", tr("Sun glare"), sunGlare_);
    lensFlare_ = check("lens_flare_");
    row("label_19", tr("Lens flare"), lensFlare_);
    gEffects_ = check("g_effects_");
    row("label_20", tr("G Effects"), gEffects_);

    newTab("tab_4", tr("Advanced"));
    mipmaps_ = check("use_mipmaps_");
    row("label_21", tr("Use mipmapping"), mipmaps_);
    strips_ = check("use_triang_strips_");
    row("label_22", tr("Use triangle strips"), strips_);
    fbo_ = check("use_fbo_");
    row("label_24", tr("Use FBO"), fbo_);
    displayLists_ = check("use_dlist_");
    row("label_23", tr("Use Display Lists"), displayLists_);
    // The rows follow fsaaSamples: row 2, "4x", stands for 4 samples.
    fsaa_ = combo("fsaa_select_", {tr("Disabled"), "2x", "4x", "8x"});
    row("label_25", tr("Antialiasing"), fsaa_);
    anisotropy_ = combo("anis_filter_", {});
    anisotropyLabel_ = row("anis_label_", tr("Anisotropic filtering"), anisotropy_);
    // Stays disabled and empty until fillAnisotropy finds that the filter is supported.
    anisotropy_->setEnabled(false);
    anisotropyLabel_->setEnabled(false);
    // Only a value the user picks counts as chosen; the default may give way on a slow renderer.
    connect(anisotropy_, QOverload<int>::of(&QComboBox::activated), this, [this] { anisotropyChosen_ = true; });
    tabs_->setCurrentIndex(0);
}

// Refills the rate list for the size in the given row. The first rate added becomes current, so a
// change of size goes back to the lowest rate. Index -1, sent when the list has no current row,
// leaves the rates empty.
void ConfigGraphicsWidget::screenResChanged(int index)
{
    refresh_->clear();
    if (index < 0 || index >= static_cast<int>(modes_.size()))
        return;
    for (int rate : modes_[static_cast<size_t>(index)].refreshes)
        refresh_->addItem(QString("%1Hz").arg(rate));
}

// Returns the wanted setting when the hardware can draw the forest, otherwise false with the check
// box locked. It needs vertex programs, shader objects and at least 4 texture units; the two tests
// are separate so that each shortage gets its own warning in the log.
bool ConfigGraphicsWidget::checkForest(bool useForest)
{
    bool locked = false;
    if (!GngGL::hasVertexProgram() || !GngGL::hasShaderObjects()) {
        logWarning() << "Warning: Disabling forest rendering (missing ARB_vertex_program)";
        locked = true;
    }
    if (GngGL::maxTextureUnits() < 4) {
        logWarning() << "Warning: Disabling forest rendering (# texture units = " << GngGL::maxTextureUnits() << ")";
        locked = true;
    }
    if (!locked)
        return useForest;
    // Because the box is unticked here and its tick follows the returned value in load, a locked
    // box makes store write use_forest as false.
    drawForest_->setChecked(false);
    drawForest_->setEnabled(false);
    drawForest_->setToolTip(tr("Your graphics hardware doesn't support this feature"));
    return false;
}

// Lists the filter levels up to the driver's limit as powers of two, so row j stands for 1 << j. A
// limit of 16 gives the five rows 1x, 2x, 4x, 8x and 16x. Clearing first keeps repeated loads from
// adding the rows again; without support the list stays empty and store falls back to 1.0.
void ConfigGraphicsWidget::fillAnisotropy()
{
    anisotropy_->clear();
    if (!GngGL::hasAnisotropicFilter())
        return;
    anisotropyLabel_->setEnabled(true);
    anisotropy_->setEnabled(true);
    const float largest = GngGL::maxAnisotropy();
    for (int w = 1; w <= 1024 && largest >= w; w *= 2)
        anisotropy_->addItem(w == 1 ? QString("%1x (off)").arg(w) : QString("%1x").arg(w));
    // 2x is the default where it exists; load replaces it when the options hold a listed level.
    if (anisotropy_->count() > 1)
        anisotropy_->setCurrentIndex(1);
}

// Fills the controls from the options. The order matters in places: the size is set before its
// rates are searched, the choice trackers are marked after their lists are set, and the anisotropy
// list is filled before its level is looked up.
void ConfigGraphicsWidget::load(VntOptions& options)
{
    // Only a pick made after this load counts as the user's.
    anisotropyChosen_ = false;
    if (!modes_.empty()) {
        // Falls back to the last entry, the widest size, when no mode equals the stored width,
        // height and depth. The options keep their own mode unless store sees a choice.
        int chosen = static_cast<int>(modes_.size()) - 1;
        for (size_t i = 0; i < modes_.size(); ++i)
            if (modes_[i].width == options.screen_width && modes_[i].height == options.screen_height &&
                modes_[i].depth == options.screen_depth) {
                chosen = static_cast<int>(i);
                break;
            }
        resolution_->setCurrentIndex(chosen);
    }
    // Also when the entry did not change: the list may never have been filled.
    screenResChanged(resolution_->currentIndex());
    // When the stored rate is not offered for this size, the first rate stays current.
    const int rate = refresh_->findText(QString("%1Hz").arg(options.screen_refresh));
    if (rate >= 0)
        refresh_->setCurrentIndex(rate);
    modeChoice_.loaded();
    refreshChoice_.loaded();
    fullscreen_->setChecked(options.fullscreen);

    const bool useForest = checkForest(options.use_forest);

    const float pixScale = std::clamp(static_cast<float>(options.terrain_pix_scale), 2.0f, 10.0f);
    // Scale 2 is full detail and 10 is none, with 0.125 being 1/8 of that span. A scale of 6 gives
    // (1 - 4 x 0.125) x 100 = 50.
    terrainDetail_->setValue(truncated((1.0f - (pixScale - 2.0f) * 0.125f) * 100.0f));
    const float texScale = std::clamp(static_cast<float>(options.terrain_tex_scale), 0.1f, 1.0f);
    const float texRange = static_cast<float>(textureDetail_->maximum() - textureDetail_->minimum());
    // Maps 0.1 to 1.0 over the slider's own range instead of a fixed 100; a scale of 0.55 lands
    // halfway.
    textureDetail_->setValue(truncated(texRange * (texScale - 0.1f) / 0.9f));
    cloudDetail_->setValue(truncated(static_cast<float>(options.cloud_detail) * 10.0f));
    // 1000 to 4000 maps to 0 to 100, so 2500 gives 50.
    forestDistance_->setValue(truncated((options.tree_far_distance - 1000.0) * 100.0 / 3000.0));
    // Runs backwards, since a wider spread means a thinner forest: 15 gives 100, 50 gives 0 and
    // 32.5 gives 50.
    forestDensity_->setValue(truncated(100.0 - (options.tree_spread_distance - 15.0) * 100.0 / 35.0));
    // Read back from the sliders after truncation and clamping, so store can tell whether the user
    // moved them.
    loadedForestDistance_ = forestDistance_->value();
    loadedForestDensity_ = forestDensity_->value();

    shadows_->setChecked(options.terrain_shadows);
    fog_->setChecked(options.use_fog);
    terrainNoise_->setChecked(options.terrain_noise);
    envMap_->setChecked(options.env_mapping);
    sunGlare_->setChecked(options.sun_glare);
    lensFlare_->setChecked(options.lens_flare);
    gEffects_->setChecked(options.g_effects);
    // The rows are the mode numbers 0 to 2; with any other mode nothing is current.
    canopy_->setCurrentIndex(options.canopy_reflection_mode >= 0 && options.canopy_reflection_mode < canopy_->count()
                                 ? options.canopy_reflection_mode
                                 : -1);
    drawForest_->setChecked(useForest);

    fillAnisotropy();
    fbo_->setChecked(options.use_fbo);
    mipmaps_->setChecked(options.use_mipmaps);
    displayLists_->setChecked(options.use_display_lists);
    // The option names the opposite choice, triangle lists, so it is inverted here and again in
    // store.
    strips_->setChecked(!options.use_triangle_lists);

    // A sample count that is not in the table shows as row 0, Disabled.
    int fsaaEntry = 0;
    for (int i = 0; i < 5; ++i)
        if (fsaaSamples[i] == options.fsaa)
            fsaaEntry = i;
    // 16 samples has an index but no entry: nothing is current.
    fsaa_->setCurrentIndex(fsaaEntry < fsaa_->count() ? fsaaEntry : -1);

    const int filter = truncated(options.anisotropic_filter);
    for (int j = 0; j < anisotropy_->count(); ++j)
        if ((1 << j) == filter) {
            // A filter of 8 matches j = 3. A level that is not a power of two, or is above the
            // driver's limit, leaves the default from fillAnisotropy.
            anisotropy_->setCurrentIndex(j);
            break;
        }

    memory_->setCurrentIndex(options.texture_cache_idx >= 0 && options.texture_cache_idx < memory_->count()
                                 ? options.texture_cache_idx
                                 : -1);
    cacheChoice_.loaded();
    adapter_->setHtml("<b>Vendor:</b> " + glText(GL_VENDOR) + "<br>\n" + "<b>Renderer:</b> " +
                      glText(GL_RENDERER) + "<br>\n" + "<b>Version:</b> " + glText(GL_VERSION) + "<br>\n");
}

// Writes the controls back into the options. Most are copied without a test; the screen mode, the
// cache and the two forest distances keep their stored values unless the user changed them.
void ConfigGraphicsWidget::store(VntOptions& options)
{
    const int modeIndex = resolution_->currentIndex();
    // A new size or a new rate writes the whole mode, because the rates belong to the size. The
    // index test covers an empty mode list, where the current row is -1.
    if ((modeChoice_.chosen() || refreshChoice_.chosen()) && modeIndex >= 0 && modeIndex < static_cast<int>(modes_.size())) {
        const ScreenMode& mode = modes_[static_cast<size_t>(modeIndex)];
        options.screen_width = mode.width;
        options.screen_height = mode.height;
        options.screen_depth = mode.depth;
        const int rateIndex = refresh_->currentIndex();
        if (rateIndex >= 0 && rateIndex < static_cast<int>(mode.refreshes.size()))
            options.screen_refresh = mode.refreshes[static_cast<size_t>(rateIndex)];
    }
    options.fullscreen = fullscreen_->isChecked();
    options.terrain_shadows = shadows_->isChecked();
    options.use_fog = fog_->isChecked();
    options.terrain_noise = terrainNoise_->isChecked();
    options.env_mapping = envMap_->isChecked();
    options.sun_glare = sunGlare_->isChecked();
    options.lens_flare = lensFlare_->isChecked();
    options.g_effects = gEffects_->isChecked();
    options.use_forest = drawForest_->isChecked();
    options.canopy_reflection_mode = canopy_->currentIndex();

    const float detail = 1.0f - static_cast<float>(terrainDetail_->value()) / 100.0f;
    // The inverse of load: position 50 gives 2 + 8 x 0.5 = 6.
    options.terrain_pix_scale = static_cast<float>(2.0f + 8.0f * detail);
    const float texRange = static_cast<float>(textureDetail_->maximum() - textureDetail_->minimum());
    options.terrain_tex_scale =
        static_cast<float>(static_cast<float>(textureDetail_->value() - textureDetail_->minimum()) / texRange * 0.9f +
                           0.1f);
    // Tenths: position 75 is stored as 7.5, which load turns into 75 again.
    options.cloud_detail = static_cast<float>(cloudDetail_->value()) / 10.0f;

    options.use_fbo = fbo_->isChecked();
    options.use_mipmaps = mipmaps_->isChecked();
    options.use_display_lists = displayLists_->isChecked();
    // Has no control on this page, so each store switches it off.
    options.use_vbo = false;
    options.use_triangle_lists = !strips_->isChecked();

    const int fsaaEntry = fsaa_->currentIndex();
    // Having no current row, as after loading 16 samples, is stored as 0.
    options.fsaa = fsaaEntry >= 0 && fsaaEntry < 5 ? fsaaSamples[fsaaEntry] : 0;
    const int filterEntry = anisotropy_->currentIndex();
    // Row 3 gives 1 << 3 = 8; an empty list gives 1.0, which is no filtering.
    options.anisotropic_filter = filterEntry >= 0 ? static_cast<double>(1 << filterEntry) : 1.0;
    // Once set, the flag stays set: a later store without a new pick does not clear it.
    options.anisotropicFilterChosen = options.anisotropicFilterChosen || anisotropyChosen_;
    const int cacheEntry = memory_->currentIndex();
    if (cacheChoice_.chosen()) {
        options.texture_cache_idx = cacheEntry;
        // Index and size are written together so that they stay in step. The fallback equals the
        // size of the "64Mb" row.
        options.texture_cache_size = cacheEntry >= 0 && cacheEntry < 6 ? cacheBytes[cacheEntry] : 56000000;
    }
    // Writing without a move would lose precision: 2510 loads as position 50, which converts back
    // to 2500.
    if (forestDistance_->value() != loadedForestDistance_)
        options.tree_far_distance = forestDistance_->value() * 3000.0 / 100.0 + 1000.0;
    // The inverse of the reversed scale in load: position 50 gives 50 x 35 / 100 + 15 = 32.5.
    if (forestDensity_->value() != loadedForestDensity_)
        options.tree_spread_distance = (100.0 - forestDensity_->value()) * 35.0 / 100.0 + 15.0;
}
