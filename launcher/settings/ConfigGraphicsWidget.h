// The graphics settings page: the simulator's full-screen mode, texture memory, detail
// levels, effects and GL switches on four tabs, and the adapter's vendor, renderer and
// version. Features the adapter lacks (as GngGL recorded them when a GL view of the
// launcher first started) are switched off and locked.
#pragma once

#include "launcher/settings/ConfigModule.h"
#include "launcher/settings/ConfigPageParts.h"
#include "launcher/settings/DisplayModeProvider.h"

#include <QString>
#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QTabWidget;
class QTextBrowser;

// One entry of the resolution list.
struct ScreenMode
{
    int width = 0;              // pixels
    int height = 0;             // pixels
    QString text;               // "1920 x 1080"
    std::vector<int> refreshes; // Hz, ascending, no repeats
    int depth = 32;             // bits per pixel
};

class ConfigGraphicsWidget : public QWidget, public ConfigModule
{
    Q_OBJECT
public:
    explicit ConfigGraphicsWidget(QWidget* parent = nullptr);
    ~ConfigGraphicsWidget() override;

    // The resolution list from the platform's modes: 32-bit modes at least 640 wide, one
    // entry per size, by width then height.
    static std::vector<ScreenMode> buildScreenModes(const std::vector<DisplayMode>& modes);

    void load(VntOptions& options) override;
    void store(VntOptions& options) override;

    const std::vector<ScreenMode>& screenModes() const { return modes_; }

public slots:
    void screenResChanged(int index);

private:
    void buildForm();
    bool checkForest(bool useForest);
    void fillAnisotropy();

    std::vector<ScreenMode> modes_;
    QTabWidget* tabs_ = nullptr;
    QComboBox* resolution_ = nullptr;
    QCheckBox* fullscreen_ = nullptr;
    QLabel* refreshLabel_ = nullptr;
    QComboBox* refresh_ = nullptr;
    QComboBox* memory_ = nullptr;
    QTextBrowser* adapter_ = nullptr;
    QSlider* textureDetail_ = nullptr;
    QSlider* terrainDetail_ = nullptr;
    QSlider* cloudDetail_ = nullptr;
    QCheckBox* drawForest_ = nullptr;
    QSlider* forestDistance_ = nullptr;
    QSlider* forestDensity_ = nullptr;
    QComboBox* canopy_ = nullptr;
    QCheckBox* envMap_ = nullptr;
    QCheckBox* shadows_ = nullptr;
    QCheckBox* fog_ = nullptr;
    QCheckBox* terrainNoise_ = nullptr;
    QCheckBox* sunGlare_ = nullptr;
    QCheckBox* lensFlare_ = nullptr;
    QCheckBox* gEffects_ = nullptr;
    QCheckBox* mipmaps_ = nullptr;
    QCheckBox* strips_ = nullptr;
    QCheckBox* fbo_ = nullptr;
    QCheckBox* displayLists_ = nullptr;
    QComboBox* fsaa_ = nullptr;
    QLabel* anisotropyLabel_ = nullptr;
    QComboBox* anisotropy_ = nullptr;
    bool anisotropyChosen_ = false; // the user picked a filter since the page was built
    // Left as load showed them, these keep their options as stored, though a stored value
    // may have no entry or step of its own (a screen mode this display lacks, a cache size
    // or tree distance between the steps).
    ConfigPageParts::ComboChoice modeChoice_, refreshChoice_, cacheChoice_;
    int loadedForestDistance_ = -1, loadedForestDensity_ = -1;
};
