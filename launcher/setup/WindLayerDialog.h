// The wind layer editor of the weather page: a table of layers from the ground up, with
// controls for the selected one and the standard profile generated from the simple wind.
#pragma once

#include "launcher/setup/WindLayerData.h"

#include <QDialog>
#include <QList>

class QDoubleSpinBox;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class QWindDial;
class WindLayerItem;

class WindLayerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit WindLayerDialog(QWidget* parent = nullptr);
    ~WindLayerDialog() override;

    void addWindLayer(const WindLayerData& layer);
    void clearWindLayers();
    // In table order, metres and m/s.
    QList<WindLayerData> getWindLayers() const;
    // Strength m/s, direction degrees.
    void genLayers(double strength, double direction);
    void setSimpleWind(double strength, double direction);
    bool isEdited() const { return edited_; }
    void setMultiplayerMode(bool on);
    int units() const { return units_; }
    WindLayerItem* currentLayer() const { return current_; }

signals:
    void layersReset();

public slots:
    void resetLayers();
    void addLayer();
    void delLayer();
    void layerChanged();
    void selectLayer(QTreeWidgetItem* item);
    void unitsChanged(int units);

private:
    void removeRows();

    QTreeWidget* wind_layers_;
    QPushButton* add_layer_;
    QPushButton* del_layer_;
    QPushButton* reset_;
    QSpinBox* layer_alt_edit_;
    QDoubleSpinBox* layer_str_edit_;
    QWindDial* wind_dial_;
    QPushButton* close_button_;

    bool updating_ = false;
    bool edited_ = false;
    int units_ = 0;
    WindLayerItem* current_ = nullptr;
    double simpleStrength_ = 0;
    double simpleDirection_ = 0;
};
