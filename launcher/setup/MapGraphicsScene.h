// The terrain map of the location page: the selected scenery around a view centre, its
// airfields and the start position. For now a plain widget that draws the terrain's
// outline, the runways and the aircraft symbol; the textured map view replaces its
// drawing and keeps these calls and signals.
#pragma once

#include <QMouseEvent>
#include <QWidget>

class LocationSelect;

class MapGraphicsScene : public QWidget
{
    Q_OBJECT
public:
    explicit MapGraphicsScene(QWidget* parent = nullptr);
    ~MapGraphicsScene() override;

    // Shows the scenery centred on its terrain; false when it has no terrain area.
    bool setScenery(LocationSelect* scenery);
    LocationSelect* scenery() const { return scenery_; }

    void setAircraftPos(double lat, double lon, double hdg); // degrees
    double aircraftLat() const { return aircraftLat_; }
    double aircraftLon() const { return aircraftLon_; }
    double aircraftHeading() const { return aircraftHdg_; }
    double centerLat() const { return centerLat_; }
    double centerLon() const { return centerLon_; }
    double zoom() const { return kmPerPixel_; } // km per pixel
    void setTaskEditMode(bool on) { taskEditMode_ = on; }
    bool taskEditMode() const { return taskEditMode_; }

signals:
    // A click that hit no airfield, at the position under the pointer (degrees).
    void mouseClick(QMouseEvent* event, double lat, double lon);
    void selectAirport(QString name);
    void editTaskPoint(int index, QString name, double lat, double lon);
    void addTaskPoint(int index, QString name, double lat, double lon);
    void insertTaskPoint(int index, QString name, double lat, double lon);
    void removeTaskPoint(int index);
    void taskEditFinished();
    void resized();

public slots:
    void setCenter(double lat, double lon);
    void focusAircraft();
    void zoomIn();
    void zoomOut();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointF toPixel(double lat, double lon) const;
    void toLatLon(const QPointF& pixel, double& lat, double& lon) const;

    LocationSelect* scenery_ = nullptr;
    double centerLat_ = 0, centerLon_ = 0;
    double aircraftLat_ = 0, aircraftLon_ = 0, aircraftHdg_ = 0;
    double kmPerPixel_ = 0.008;
    bool taskEditMode_ = false;
};
