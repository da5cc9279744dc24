// One row of the wind layer table, holding its layer in the editor's display units.
#pragma once

#include <QTreeWidgetItem>

class WindLayerItem : public QTreeWidgetItem
{
public:
    WindLayerItem(QTreeWidget* parent, double altitude, double direction, double strength);

    double altitude() const { return altitude_; }
    double direction() const { return direction_; }
    double strength() const { return strength_; }
    void setAltitude(double value);
    void setDirection(double value);
    void setStrength(double value);
    // The layer's metric altitude (m) and strength (m/s) behind the shown ones, given back
    // until the pilot edits them, so that a switch of units moves no value.
    void keepMetric(double altitudeM, double strengthMs);
    double altitudeMetres(double displayToMetres) const;
    double strengthMs(double displayToMs) const;

    // True for the higher layer: the table's default descending sort then lists the layers
    // from the ground up.
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    double altitude_;
    double direction_;
    double strength_;
    double metricAltitude_ = -1; // m, -1 when none is kept
    double metricStrength_ = -1; // m/s, -1 when none is kept
};
