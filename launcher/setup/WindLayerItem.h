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

    // True for the higher layer: the table's default descending sort then lists the layers
    // from the ground up.
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    double altitude_;
    double direction_;
    double strength_;
};
