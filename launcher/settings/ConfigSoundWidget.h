// The sound settings page: sound on or off, the master, effects and variometer volumes
// (0 to 1 in the options, 0 to 100 on the sliders) and the output device from the ones
// OpenAL lists.
#pragma once

#include "launcher/settings/ConfigModule.h"
#include "launcher/settings/ConfigPageParts.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QSlider;

class ConfigSoundWidget : public QWidget, public ConfigModule
{
    Q_OBJECT
public:
    explicit ConfigSoundWidget(QWidget* parent = nullptr);
    ~ConfigSoundWidget() override;

    void load(VntOptions& options) override;
    void store(VntOptions& options) override;

private:
    void fillDevices();

    QCheckBox* enable_ = nullptr;
    QComboBox* device_ = nullptr;
    QSlider* master_ = nullptr;
    QSlider* effects_ = nullptr;
    QSlider* vario_ = nullptr;
    ConfigPageParts::ComboChoice deviceChoice_; // left alone, the stored device stays (empty: the default)
};
