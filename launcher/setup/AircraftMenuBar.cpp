/*
 * Builds two flat toggle buttons and reports their state through signals. Each button's toggled
 * signal runs a handler that first unchecks the other button and then emits the bar's own signal.
 */
#include "launcher/setup/AircraftMenuBar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>

namespace {

const char* const barStyle =
    "QFrame { background: rgba(0,0,0,170); color: #aaaaaa; border: none; font-family: \"Roboto\"; "
    "font-weight: 500; }"
    "QPushButton { color: #cccccc; background: transparent; font-size: 14px; text-align: left; padding: 6px; }"
    "QPushButton:hover { background: #333333; color: white; }"
    "QPushButton:checked { background: #0078bd; color: white; }";

QPushButton* toggle(const char* name, const char* text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setFlat(true);
    // Both buttons may be off at once, which auto-exclusive buttons would not allow; the handlers
    // do the excluding.
    button->setAutoExclusive(false);
    return button;
}

} // namespace

AircraftMenuBar::AircraftMenuBar(QWidget* parent) : QFrame(parent)
{
    setObjectName("AircraftMenuBar");
    resize(442, 32);
    setStyleSheet(barStyle);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    settings_button_ = toggle("settings_button_", "Settings");
    info_button_ = toggle("info_button_", "Info");
    layout->addWidget(settings_button_);
    layout->addWidget(info_button_);
    layout->addItem(new QSpacerItem(305, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    connect(settings_button_, &QPushButton::toggled, this, &AircraftMenuBar::handleSettingsButton);
    connect(info_button_, &QPushButton::toggled, this, &AircraftMenuBar::handleInfoButton);
}

// Unchecking the other button runs its handler at once. With Info open, a click on Settings
// therefore emits infoButtonChecked(false) before settingsButtonChecked(true). The nested call has
// checked = false and touches no button, so the two handlers do not loop.
void AircraftMenuBar::handleSettingsButton(bool checked)
{
    if (checked)
        info_button_->setChecked(false);
    emit settingsButtonChecked(checked);
}

void AircraftMenuBar::handleInfoButton(bool checked)
{
    if (checked)
        settings_button_->setChecked(false);
    emit infoButtonChecked(checked);
}
