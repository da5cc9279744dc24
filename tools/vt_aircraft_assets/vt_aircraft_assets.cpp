// Draws the aircraft page's pictures into a data folder:
//   aircraft/vt-trainer/icon.png, aircraft/vt-tug/icon.png   100 x 100 list icons
//   textures/env_{posx,negx,posy,negy,posz,negz}.tif         cube map faces, 128 x 128
// Usage: vt_aircraft_assets <data folder>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor sky(96, 150, 210);
const QColor skyHigh(40, 90, 170);
const QColor haze(205, 220, 235);
const QColor ground(92, 110, 70);
const QColor groundFar(140, 150, 120);

// A plan-view outline, nose up: a wing of the given span and chord, a fuselage and a
// tail plane, in a 100-unit square.
void drawPlanform(QPainter& p, double span, double chord, double fuselage, double tailSpan, bool propeller)
{
    const double cx = 50.0;
    QPainterPath body;
    body.addRoundedRect(QRectF(cx - fuselage / 2, 12, fuselage, 76), fuselage / 2, fuselage / 2);
    QPainterPath wing;
    wing.moveTo(cx - span / 2, 38);
    wing.lineTo(cx + span / 2, 38);
    wing.lineTo(cx + span / 2 - 2, 38 + chord * 0.6);
    wing.lineTo(cx - span / 2 + 2, 38 + chord * 0.6);
    wing.closeSubpath();
    QPainterPath root;
    root.addRect(QRectF(cx - span / 5, 36, span / 2.5, chord));
    QPainterPath tail;
    tail.addRoundedRect(QRectF(cx - tailSpan / 2, 80, tailSpan, 7), 2, 2);
    QPainterPath all = body.united(wing).united(root).united(tail);
    p.setPen(QPen(QColor(20, 30, 40), 1.5));
    p.setBrush(QColor(245, 245, 245));
    p.drawPath(all);
    if (propeller) {
        p.setPen(QPen(QColor(40, 40, 40), 2.5));
        p.drawLine(QPointF(cx - 12, 12), QPointF(cx + 12, 12));
    }
}

bool writeIcon(const QString& path, bool tug)
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, 100);
    back.setColorAt(0, skyHigh);
    back.setColorAt(1, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(1, 1, 98, 98), 10, 10);
    if (tug)
        drawPlanform(p, 64, 12, 9, 26, true);
    else
        drawPlanform(p, 94, 8, 6, 22, false);
    p.end();
    QDir().mkpath(QFileInfo(path).path());
    return image.save(path, "PNG");
}

// Faces of a cube map around the eye: sky above, ground below, the horizon across the
// middle of the four side faces (GL's face order and orientation: +Y is up).
bool writeFace(const QString& path, int face)
{
    const int size = 128;
    QImage image(size, size, QImage::Format_RGB32);
    QPainter p(&image);
    if (face == 2) { // +Y: the sky overhead
        QRadialGradient zenith(size / 2.0, size / 2.0, size * 0.75);
        zenith.setColorAt(0, skyHigh);
        zenith.setColorAt(1, sky);
        p.fillRect(image.rect(), zenith);
    } else if (face == 3) { // -Y: the ground below
        p.fillRect(image.rect(), ground);
    } else {
        // Cube-map side faces run top to bottom as +Y to -Y.
        QLinearGradient side(0, 0, 0, size);
        side.setColorAt(0.0, sky);
        side.setColorAt(0.48, haze);
        side.setColorAt(0.5, groundFar);
        side.setColorAt(1.0, ground);
        p.fillRect(image.rect(), side);
    }
    p.end();
    return image.save(path, "TIFF");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vt_aircraft_assets <data folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv); // the painter's font and image plugins
    const QString data = QString::fromLocal8Bit(argv[1]);
    bool ok = writeIcon(data + "/aircraft/vt-trainer/icon.png", false) &&
              writeIcon(data + "/aircraft/vt-tug/icon.png", true);
    QDir().mkpath(data + "/textures");
    const char* faces[] = {"posx", "negx", "posy", "negy", "posz", "negz"};
    for (int i = 0; i < 6 && ok; ++i)
        ok = writeFace(data + "/textures/env_" + faces[i] + ".tif", i);
    if (!ok) {
        std::fprintf(stderr, "vt_aircraft_assets: could not write the pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
