/*
 * Keeps a layer's numbers together with the cell texts that show them, and remembers the metric
 * originals until a setter replaces the value.
 */
#include "launcher/setup/WindLayerItem.h"

WindLayerItem::WindLayerItem(QTreeWidget* parent, double altitude, double direction, double strength)
    : QTreeWidgetItem(parent)
{
    setAltitude(altitude);
    setDirection(direction);
    setStrength(strength);
}

void WindLayerItem::setAltitude(double value)
{
    altitude_ = value;
    metricAltitude_ = -1;
    // Only the text loses the fraction; altitude_ keeps it for sorting and conversion.
    setText(0, QString::number(static_cast<long long>(value)));
}

void WindLayerItem::setDirection(double value)
{
    direction_ = value;
    setText(1, QString::number(static_cast<long long>(value)));
}

void WindLayerItem::setStrength(double value)
{
    strength_ = value;
    metricStrength_ = -1;
    setText(2, QString::number(value, 'f', 1));
}

void WindLayerItem::keepMetric(double altitudeM, double strengthMs)
{
    metricAltitude_ = altitudeM;
    metricStrength_ = strengthMs;
}

double WindLayerItem::altitudeMetres(double displayToMetres) const
{
    // Zero counts as kept, so a ground layer works too. After an edit to 500 ft, the factor 0.3048
    // gives 152.4 m.
    return metricAltitude_ >= 0 ? metricAltitude_ : altitude_ * displayToMetres;
}

double WindLayerItem::strengthMs(double displayToMs) const
{
    return metricStrength_ >= 0 ? metricStrength_ : strength_ * displayToMs;
}

// Equal altitudes compare false both ways, as sorting requires.
bool WindLayerItem::operator<(const QTreeWidgetItem& other) const
{
    const auto* layer = dynamic_cast<const WindLayerItem*>(&other);
    return layer && altitude_ > layer->altitude_;
}
