/*
 * Edits a table of wind layers whose rows hold display units, while callers pass and receive
 * metres and m/s. Incoming layers are converted as their row is built, and reading them back
 * yields metric values again. Selecting a row copies it into the controls, and a change in a
 * control is written back to that row, after which the table is sorted again. The selected row,
 * the unit setting and a guard flag are shared by these steps, so the pointer must be dropped
 * whenever rows are deleted. A standard profile can be rebuilt from the remembered simple wind.
 */
#include "launcher/setup/WindLayerDialog.h"

#include "launcher/app/QWindDial.h"
#include "launcher/setup/WindLayerItem.h"

#include <QDebug>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The two altitude factors are rounded and not exact reciprocals, so converting there and back
// would shift a value slightly. Rows that were not edited avoid this by handing back the metric
// numbers they were given.
constexpr double feetPerMetre = 3.2808399;
constexpr double metresPerFoot = 0.3048;
constexpr double knotsPerMs = 1.9438446603753485;
constexpr double msPerKnot = 0.5144444;

const char* const pageStyle =
    "QDialog { background-color: rgba(0, 0, 0, 170); }"
    "QWidget { color: white; font-family: \"Roboto\"; font-weight: 500; font-size: 14px; }"
    "QLabel#mainHeadingLabel { font-family: \"Liberation Sans Narrow\"; font-size: 24px; }"
    "QTreeWidget { font-size: 12px; color: #cccccc; background-color: #333333; border-radius: 4px; }"
    "QTreeWidget::item:hover { color: white; }"
    "QTreeWidget::item:selected { background-color: #0078bd; }"
    "QHeaderView::section { font-family: \"Liberation Sans Narrow\"; font-size: 12px; color: #cccccc;"
    " background-color: black; padding: 6px; border: none; }"
    "QPushButton { color: #cccccc; background-color: #333; padding: 6px; border-radius: 4px; }"
    "QPushButton:hover { color: white; }"
    "QSpinBox, QDoubleSpinBox { background-color: #333; border: none; }";
} // namespace

// Builds the controls first and connects them last, so setting ranges and limits triggers no slot
// on a half-built dialog.
WindLayerDialog::WindLayerDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("WindLayerDialog");
    resize(334, 435);
    setStyleSheet(pageStyle);

    auto* heading = new QLabel(tr("Wind Layers"), this);
    // The style sheet selects the heading by this object name; change both together or the larger
    // font is lost.
    heading->setObjectName("mainHeadingLabel");
    wind_layers_ = new QTreeWidget(this);
    wind_layers_->setObjectName("wind_layers_");
    wind_layers_->setHeaderLabels({tr("Altitude"), tr("Direction"), tr("Strength")});
    wind_layers_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wind_layers_->setRootIsDecorated(false);
    wind_layers_->setItemsExpandable(false);
    wind_layers_->setAllColumnsShowFocus(true);
    wind_layers_->setExpandsOnDoubleClick(false);
    // Rows move only at the explicit sortItems calls. addWindLayer therefore appends at the
    // bottom, and layerChanged can finish writing a row before it changes place.
    wind_layers_->setSortingEnabled(false);
    add_layer_ = new QPushButton(tr("Add"), this);
    add_layer_->setObjectName("add_layer_");
    del_layer_ = new QPushButton(tr("Delete"), this);
    del_layer_->setObjectName("del_layer_");
    reset_ = new QPushButton(tr("Reset"), this);
    reset_->setObjectName("reset_");
    layer_alt_edit_ = new QSpinBox(this);
    layer_alt_edit_->setObjectName("layer_alt_edit_");
    layer_alt_edit_->setSuffix(" m");
    layer_alt_edit_->setRange(0, 999999);
    layer_alt_edit_->setSingleStep(100);
    layer_alt_edit_->setMinimumWidth(90);
    layer_str_edit_ = new QDoubleSpinBox(this);
    layer_str_edit_->setObjectName("layer_str_edit_");
    layer_str_edit_->setSuffix(" m/s");
    layer_str_edit_->setDecimals(1);
    layer_str_edit_->setSingleStep(1.0);
    layer_str_edit_->setMinimumWidth(90);
    layer_str_edit_->setMaximum(60);
    wind_dial_ = new QWindDial(this);
    wind_dial_->setObjectName("wind_dial_");
    wind_dial_->setShowVelocity(false);
    wind_dial_->setTextColor(QColor("#ccc"));
    wind_dial_->setRingColor(QColor("#0078bd"));
    close_button_ = new QPushButton(tr("Close"), this);
    close_button_->setObjectName("close_button_");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_layer_, 1);
    buttons->addWidget(del_layer_, 1);
    buttons->addWidget(reset_, 1);
    auto* fields = new QFormLayout;
    fields->addRow(tr("Altitude"), layer_alt_edit_);
    fields->addRow(tr("Strength"), layer_str_edit_);
    auto* editRow = new QHBoxLayout;
    editRow->addLayout(fields);
    editRow->addWidget(wind_dial_);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(close_button_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(wind_layers_, 1);
    layout->addLayout(buttons);
    layout->addLayout(editRow);
    layout->addLayout(closeRow);

    wind_layers_->sortItems(0, wind_layers_->header()->sortIndicatorOrder());
    setWindowTitle(tr("Edit wind layers"));

    connect(close_button_, &QPushButton::clicked, this, &QDialog::close);
    connect(wind_layers_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { selectLayer(item); });
    connect(add_layer_, &QPushButton::clicked, this, &WindLayerDialog::addLayer);
    connect(del_layer_, &QPushButton::clicked, this, &WindLayerDialog::delLayer);
    connect(reset_, &QPushButton::clicked, this, &WindLayerDialog::resetLayers);
    connect(layer_alt_edit_, QOverload<int>::of(&QSpinBox::valueChanged), this, &WindLayerDialog::layerChanged);
    connect(wind_dial_, &QWindDial::angleChanged, this, &WindLayerDialog::layerChanged);
    connect(layer_str_edit_, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &WindLayerDialog::layerChanged);
}

WindLayerDialog::~WindLayerDialog() = default;

// The pointer is cleared before the rows are destroyed, so that no slot run meanwhile can edit a
// deleted row, and again afterwards in case the table announced another current row on the way.
void WindLayerDialog::removeRows()
{
    current_ = nullptr;
    wind_layers_->clear();
    current_ = nullptr;
}

// Takes metres and m/s whatever the display shows. With units_ at 1, a layer of 150 m and 7.5 m/s
// becomes a row of about 492.13 ft and 14.58 kts.
void WindLayerDialog::addWindLayer(const WindLayerData& layer)
{
    qDebug().nospace().noquote() << "addWindLayer(" << layer.altitude << ", " << layer.direction << ")";
    const bool imperial = units_ == 1;
    auto* item = new WindLayerItem(wind_layers_, imperial ? layer.altitude * feetPerMetre : layer.altitude,
                                   layer.direction, imperial ? layer.strength * knotsPerMs : layer.strength);
    // Must follow the construction, because the row's setters discard the kept metric values.
    item->keepMetric(layer.altitude, layer.strength);
    edited_ = true;
}

void WindLayerDialog::clearWindLayers()
{
    qDebug() << "clearWindLayers()";
    removeRows();
}

QList<WindLayerData> WindLayerDialog::getWindLayers() const
{
    qDebug() << "getWindLayers()";
    const bool imperial = units_ == 1;
    QList<WindLayerData> layers;
    for (int i = 0; i < wind_layers_->topLevelItemCount(); ++i) {
        // The cast holds because addWindLayer, which creates the rows, makes them all
        // WindLayerItem.
        const auto* item = static_cast<const WindLayerItem*>(wind_layers_->topLevelItem(i));
        layers.append({item->altitudeMetres(imperial ? metresPerFoot : 1.0), item->direction(),
                       item->strengthMs(imperial ? msPerKnot : 1.0)});
    }
    return layers;
}

// Replaces the table with four layers derived from the simple wind, which is remembered first so
// that a reset gives the same profile. For 10 m/s from 350 degrees the strengths are 5, 10, 13 and
// 15 m/s at 0, 150, 300 and 1500 m.
void WindLayerDialog::genLayers(double strength, double direction)
{
    setSimpleWind(strength, direction);
    qDebug().nospace().noquote() << "genLayers(" << strength << ", " << direction << ")";
    clearWindLayers();
    addWindLayer({0, direction, strength * 0.5});
    addWindLayer({150, direction, strength});
    addWindLayer({300, direction, strength * 1.3});
    // The top layer is turned by 45 degrees and wrapped into the circle: 350 becomes 395, then 35.
    // The sum is cut to whole degrees because the remainder is taken on integers.
    addWindLayer({1500, static_cast<double>(static_cast<long long>(std::trunc(direction + 45)) % 360), strength * 1.5});
    // addWindLayer has just set the flag four times; a generated profile does not count as edited.
    edited_ = false;
}

void WindLayerDialog::setSimpleWind(double strength, double direction)
{
    simpleStrength_ = strength;
    simpleDirection_ = direction;
}

// Reset and Close stay enabled, so the standard profile can still be restored while the layers
// themselves are locked.
void WindLayerDialog::setMultiplayerMode(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{add_layer_, del_layer_, wind_layers_, layer_alt_edit_,
                                                      layer_str_edit_, wind_dial_})
        w->setEnabled(!on);
}

void WindLayerDialog::resetLayers()
{
    const double strength = simpleStrength_, direction = simpleDirection_;
    genLayers(strength, direction);
    edited_ = false;
    // Emitted once the new rows are in place, so a listener that calls getWindLayers reads the
    // finished profile.
    emit layersReset();
}

// Puts the new layer 1000 m above the highest one, so appending it needs no sort: a top at 1500 m
// gives 2500 m. The start value of -1 marks an empty table, whose first layer goes to the ground.
void WindLayerDialog::addLayer()
{
    qDebug() << "addLayer()";
    double h = -1;
    for (int i = 0; i < wind_layers_->topLevelItemCount(); ++i)
        h = std::max(h, static_cast<const WindLayerItem*>(wind_layers_->topLevelItem(i))->altitude());
    // Rows hold feet here, but addWindLayer expects metres.
    if (units_ == 1 && h >= 0)
        h *= metresPerFoot;
    addWindLayer({h < 0 ? 0.0 : h + 1000, 180, 5});
}

void WindLayerDialog::delLayer()
{
    if (!current_)
        return;
    WindLayerItem* item = current_;
    current_ = nullptr;
    delete item; // the table picks another row; it stays unselected for editing
    current_ = nullptr;
    edited_ = true;
}

void WindLayerDialog::selectLayer(QTreeWidgetItem* item)
{
    // Each setter below can fire layerChanged. Without the guard, the first one would write the
    // previous row's strength and direction, still in the other controls, into the newly selected
    // row.
    updating_ = true;
    current_ = dynamic_cast<WindLayerItem*>(item);
    if (current_) {
        layer_alt_edit_->setValue(static_cast<int>(current_->altitude()));
        layer_str_edit_->setValue(current_->strength());
        wind_dial_->setAngle(static_cast<int>(current_->direction()));
    }
    updating_ = false;
}

void WindLayerDialog::layerChanged()
{
    if (updating_ || !current_)
        return;
    // Compared as whole numbers because the box shows no fraction: a row at 492.13 ft matches 492
    // and keeps its exact altitude when only another control was moved.
    if (layer_alt_edit_->value() != static_cast<int>(current_->altitude())) {
        current_->setAltitude(layer_alt_edit_->value());
        edited_ = true;
    }
    if (std::fabs(layer_str_edit_->value() - current_->strength()) > 0.001) {
        current_->setStrength(layer_str_edit_->value());
        edited_ = true;
    }
    if (wind_dial_->angle() != current_->direction()) {
        current_->setDirection(wind_dial_->angle());
        edited_ = true;
    }
    qDebug() << "sorting";
    wind_layers_->sortItems(0, wind_layers_->header()->sortIndicatorOrder());
}

void WindLayerDialog::unitsChanged(int units)
{
    qDebug() << "WindLayerDialog::unitsChanged()";
    if (units == units_)
        return;
    // Must be read before units_ changes, since that picks the conversion factors. An edited row
    // of 500 ft gives 152.4 m here; after a switch to metric it would be taken for 500 m.
    const QList<WindLayerData> layers = getWindLayers();
    units_ = units;
    removeRows();
    for (const WindLayerData& layer : layers)
        addWindLayer(layer);
    const bool imperial = units_ == 1;
    layer_str_edit_->setSuffix(imperial ? " kts" : " m/s");
    layer_alt_edit_->setSuffix(imperial ? " ft" : " m");
}
