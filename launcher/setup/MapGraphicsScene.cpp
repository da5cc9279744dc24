#include "launcher/setup/MapGraphicsScene.h"

#include "launcher/setup/LocationSelect.h"
#include "terrain/GgTerrainGroup.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double kmPerDegree = 111.195;
constexpr double degToRad = M_PI / 180.0;

} // namespace

MapGraphicsScene::MapGraphicsScene(QWidget* parent) : QWidget(parent)
{
    setObjectName("MapGraphicsScene");
    setAutoFillBackground(false);
}

MapGraphicsScene::~MapGraphicsScene() = default;

bool MapGraphicsScene::setScenery(LocationSelect* scenery)
{
    scenery_ = scenery;
    GgTerrainGroup* terrain = scenery ? scenery->terrain() : nullptr;
    if (!terrain || terrain->areas.empty()) {
        update();
        return false;
    }
    setCenter((terrain->south + terrain->north) / 2, (terrain->west + terrain->east) / 2);
    return true;
}

void MapGraphicsScene::setAircraftPos(double lat, double lon, double hdg)
{
    aircraftLat_ = lat;
    aircraftLon_ = lon;
    aircraftHdg_ = hdg;
    update();
}

void MapGraphicsScene::setCenter(double lat, double lon)
{
    centerLat_ = lat;
    centerLon_ = lon;
    update();
}

void MapGraphicsScene::focusAircraft() { setCenter(aircraftLat_, aircraftLon_); }

void MapGraphicsScene::zoomIn()
{
    kmPerPixel_ = std::max(kmPerPixel_ / 1.5, 0.001);
    update();
}

void MapGraphicsScene::zoomOut()
{
    kmPerPixel_ = std::min(kmPerPixel_ * 1.5, 5.0);
    update();
}

QPointF MapGraphicsScene::toPixel(double lat, double lon) const
{
    const double east = (lon - centerLon_) * kmPerDegree * std::cos(centerLat_ * degToRad);
    const double north = (lat - centerLat_) * kmPerDegree;
    return QPointF(width() / 2.0 + east / kmPerPixel_, height() / 2.0 - north / kmPerPixel_);
}

void MapGraphicsScene::toLatLon(const QPointF& pixel, double& lat, double& lon) const
{
    const double east = (pixel.x() - width() / 2.0) * kmPerPixel_;
    const double north = (height() / 2.0 - pixel.y()) * kmPerPixel_;
    lat = centerLat_ + north / kmPerDegree;
    lon = centerLon_ + east / (kmPerDegree * std::cos(centerLat_ * degToRad));
}

void MapGraphicsScene::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(58, 74, 52));
    if (!scenery_)
        return;
    if (GgTerrainGroup* terrain = scenery_->terrain(); terrain && !terrain->areas.empty()) {
        p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(toPixel(terrain->north, terrain->west), toPixel(terrain->south, terrain->east)));
    }
    for (const Airport& airport : scenery_->airports()) {
        // Each runway as a strip from its start point along its heading.
        for (const Runway& runway : airport.runways) {
            const double length = runway.length > 0 ? runway.length : 500.0;
            const double dNorth = length / 1000.0 * std::cos(runway.hdg * degToRad) / kmPerDegree;
            const double dEast =
                length / 1000.0 * std::sin(runway.hdg * degToRad) / (kmPerDegree * std::cos(runway.lat * degToRad));
            p.setPen(QPen(QColor(235, 235, 225), std::max(3.0, runway.width / 1000.0 / kmPerPixel_)));
            p.drawLine(toPixel(runway.lat, runway.lon), toPixel(runway.lat + dNorth, runway.lon + dEast));
        }
        const QPointF at = toPixel(airport.lat, airport.lon);
        p.setPen(QPen(QColor("#0078bd"), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(at, 9, 9);
        p.setPen(Qt::white);
        p.drawText(at + QPointF(14, -10), airport.name);
    }
    // The glider at the start position, nose along its heading.
    p.save();
    p.translate(toPixel(aircraftLat_, aircraftLon_));
    p.rotate(aircraftHdg_);
    QPainterPath glider;
    glider.addRect(-14, -2, 28, 4);   // wing
    glider.addRect(-1.5, -6, 3, 18);  // fuselage
    glider.addRect(-5, 10, 10, 2.5);  // tailplane
    p.fillPath(glider, QColor(255, 210, 0));
    p.restore();
}

void MapGraphicsScene::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (scenery_) {
        for (const Airport& airport : scenery_->airports()) {
            const QPointF d = toPixel(airport.lat, airport.lon) - event->localPos();
            if (std::hypot(d.x(), d.y()) <= 10) {
                emit selectAirport(airport.name);
                return;
            }
        }
    }
    double lat = 0, lon = 0;
    toLatLon(event->localPos(), lat, lon);
    emit mouseClick(event, lat, lon);
}

void MapGraphicsScene::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit resized();
}
