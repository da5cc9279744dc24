/*
 * Builds the bar's two toggles and two zoom buttons and turns their clicks into the bar's own
 * signals. A toggle that gets checked first unchecks the other one, whose slot reports that before
 * the first reports itself. Whoever listens therefore hears the old mode end before the new one
 * starts.
 */
#include "launcher/setup/MapMenuBar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>

namespace {

const char* const barStyle = R"(
MapMenuBar { background-color: rgba(0, 0, 0, 170); color: #aaaaaa; border: none; font-family: "Roboto"; font-weight: 500; }
QPushButton, QToolButton { color: #cccccc; background-color: transparent; border: none; outline: none;
                           font-family: "Roboto"; font-weight: 500; font-size: 14px; text-align: left; padding: 6px; }
QPushButton:hover, QToolButton:hover { background-color: #333333; color: white; }
QPushButton:checked { background-color: #0078bd; color: white; }
QLabel { background-color: transparent; }
)";

// The button has no parent yet; adding it to the bar's layout gives it one, which then deletes it.
QPushButton* toggle(const QString& text, const char* name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setCheckable(true);
    // Auto-exclusive buttons would keep one of the group checked. Here both may be off, and the
    // two slots see to it that they are not both on.
    button->setAutoExclusive(false);
    button->setFlat(true);
    return button;
}

QToolButton* zoomButton(const char* icon, const char* name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setText("...");
    button->setIcon(QIcon(icon));
    return button;
}

} // namespace

MapMenuBar::MapMenuBar(QWidget* parent) : QFrame(parent)
{
    setObjectName("MapMenuBar");
    resize(499, 31);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(apt_button_ = toggle(tr("Airfield"), "apt_button_"));
    layout->addWidget(task_button_ = toggle(tr("Task"), "task_button_"));
    layout->addWidget(zoom_in_button_ = zoomButton(":/images/zoom_in_24.png", "zoom_in_button_"));
    layout->addWidget(zoom_out_button_ = zoomButton(":/images/zoom_out_24.png", "zoom_out_button_"));
    zoom_out_button_->setIconSize(QSize(16, 16));
    layout->addItem(new QSpacerItem(226, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    setStyleSheet(barStyle);

    connect(apt_button_, &QPushButton::toggled, this, &MapMenuBar::handleAirportButton);
    connect(task_button_, &QPushButton::toggled, this, &MapMenuBar::handleTaskButton);
    connect(zoom_in_button_, &QToolButton::clicked, this, &MapMenuBar::handleZoomInButton);
    connect(zoom_out_button_, &QToolButton::clicked, this, &MapMenuBar::handleZoomOutButton);
}

MapMenuBar::~MapMenuBar() = default;

void MapMenuBar::handleAirportButton(bool checked)
{
    // With Task checked, a click on Airfield emits taskButtonChecked(false) and then
    // airportButtonChecked(true). The nested call arrives with false and skips this branch, so the
    // two slots do not call each other endlessly.
    if (checked)
        task_button_->setChecked(false); // its toggled(false) tells the page first
    emit airportButtonChecked(checked);
}

void MapMenuBar::handleTaskButton(bool checked)
{
    if (checked)
        apt_button_->setChecked(false);
    emit taskButtonChecked(checked);
}

void MapMenuBar::handleZoomInButton() { emit zoomIn(); }
void MapMenuBar::handleZoomOutButton() { emit zoomOut(); }
