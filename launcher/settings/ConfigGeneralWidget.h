// The general settings page: units, altimeter setting, the tug's turn after release, tow
// rope length, camera pan speed, help at start and the scenery folders. Folders show this
// platform's separators and go back to the options file with "/".
#pragma once

#include "launcher/settings/ConfigModule.h"

#include <QWidget>

class QComboBox;
class QCheckBox;
class QListWidget;
class QSlider;
class QSpinBox;
class QToolButton;

class ConfigGeneralWidget : public QWidget, public ConfigModule
{
    Q_OBJECT
public:
    explicit ConfigGeneralWidget(QWidget* parent = nullptr);
    ~ConfigGeneralWidget() override;

    void load(VntOptions& options) override;
    void store(VntOptions& options) override;

public slots:
    void addSceneryFolder();
    void removeSceneryFolder();

private:
    void buildForm();

    QComboBox* units_ = nullptr;
    QComboBox* altimeter_ = nullptr;
    QComboBox* tugDescent_ = nullptr;
    QSpinBox* ropeLength_ = nullptr;
    QSlider* panSpeed_ = nullptr;
    QCheckBox* startupHelp_ = nullptr;
    QListWidget* folders_ = nullptr;
    QToolButton* addFolder_ = nullptr;
    QToolButton* removeFolder_ = nullptr;
};
