// The wind layer editor of the weather page: the list of layers from the ground up.
#pragma once

#include "launcher/setup/WindLayerData.h"

#include <QList>
#include <QWidget>

class WindLayerDialog : public QWidget
{
    Q_OBJECT
public:
    explicit WindLayerDialog(QWidget* parent = nullptr);
    ~WindLayerDialog() override;

    void clearWindLayers() { layers_.clear(); }
    // Altitude m, direction degrees, strength m/s.
    void addWindLayer(double altitude, double direction, double strength);
    QList<WindLayerData> getWindLayers() const { return layers_; }

private:
    QList<WindLayerData> layers_;
};
