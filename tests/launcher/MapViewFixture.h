// A small scenery for the terrain map's tests: a 2 x 2 cell terrain at 47 N 10 E
// (cells 0.01 by 0.015 degrees), two airfields, three waypoints (one on an airfield),
// one airspace polygon, and mouse events sent in the window's own coordinates.
#pragma once

#include "LauncherTestSupport.h"

#include "launcher/setup/LocationSelect.h"
#include "launcher/setup/MapGraphicsScene.h"
#include "terrain/TerrainFixture.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>

#include <memory>
#include <string>

namespace mapfixture {

// "Field" and "Tower" share 47.01 N 10.015 E; "Other" lies 0.005 N and 0.01 E of it;
// "Hill" 0.005 S and 0.01 W; the airspace covers 47.000-47.008 N, 10.018-10.024 E.
inline void writeScenery(TempDir& root, const std::string& folder, bool withWaypoints = true,
                         bool withAirspace = true)
{
    root.write(folder + "/airports.dat", "airport {\n name = Field\n code = FLD\n lat = 47.01\n lon = 10.015\n"
                                         " elev = 500\n}\n"
                                         "airport {\n name = Other\n lat = 47.015\n lon = 10.025\n elev = 510\n}\n");
    QImage icon(20, 20, QImage::Format_RGB32);
    icon.fill(Qt::gray);
    icon.save(QString::fromStdString(root.file(folder + "/icon.png")));
    TempDir scratch;
    fixture::writeArea(scratch, fixture::GridShape(), fixture::TinShape(), "terrain");
    for (const char* ext : {".grd", ".idx", ".tin"})
        root.write(folder + "/terrain" + ext, TempDir::read(scratch.file(std::string("terrain") + ext)));
    if (withWaypoints)
        root.write(folder + "/waypoints.cup",
                   "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\n"
                   "\"Tower\",TWR,XX,4700.600N,01000.900E,505m,1,,,,\"by the field\"\n"
                   "\"Hill\",HIL,XX,4700.300N,01000.300E,720m,7,,,,\n"
                   "\"Far\",FAR,XX,4800.000N,01100.000E,100m,1,,,,\n");
    if (withAirspace)
        root.write(folder + "/airspace/zone.txt", "AC R\nAN Test R\nAL 1000m MSL\nAH FL95\n"
                                                  "DP 47:00.00 N 010:01.08 E\nDP 47:00.48 N 010:01.08 E\n"
                                                  "DP 47:00.48 N 010:01.44 E\nDP 47:00.00 N 010:01.44 E\n");
}

// A scenery record of the folder with its terrain read.
inline std::unique_ptr<QListWidget> loadScenery(TempDir& root, const std::string& folder, LocationSelect*& scenery)
{
    auto list = std::make_unique<QListWidget>();
    scenery = new LocationSelect(list.get());
    if (!scenery->init(QString::fromStdString(folder), QString::fromStdString(root.file(folder))))
        scenery = nullptr;
    else
        scenery->initTerrain();
    return list;
}

// Sends a mouse event at window position (x, y), y down, as the window system would.
inline void mouse(QWidget& widget, QEvent::Type type, Qt::MouseButton button, int x, int y,
                  Qt::MouseButtons held = Qt::NoButton)
{
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        held |= button;
    QMouseEvent event(type, QPointF(x, y), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

inline void click(QWidget& widget, int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(widget, QEvent::MouseButtonPress, button, x, y);
    mouse(widget, QEvent::MouseButtonRelease, button, x, y);
}

// Press, release, second press, double click, release: the order Qt delivers them in.
inline void doubleClick(QWidget& widget, int x, int y)
{
    click(widget, x, y);
    mouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, x, y);
    mouse(widget, QEvent::MouseButtonDblClick, Qt::LeftButton, x, y);
    mouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, x, y);
}

inline void move(QWidget& widget, int x, int y, Qt::MouseButtons held = Qt::NoButton)
{
    mouse(widget, QEvent::MouseMove, Qt::NoButton, x, y, held);
}

} // namespace mapfixture
