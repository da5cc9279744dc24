// Draws the dial faces of the demo instruments into a data folder's "instruments":
//   vt_airspeed_face.png   km/h, 0 to 250
//   vt_vario_face.png      m/s, -5 to +5, zero at nine o'clock
//   vt_altimeter_face.png  0 to 9 (hundreds of metres per turn of the long needle)
//   vt_gmeter_face.png     g, -5 to +5, one g at twelve o'clock
//   vt_turnslip_face.png   rate marks and the ball's tube
//   vt_tacho_face.png      rpm, 0 to 3000
//   vt_oiltemp_face.png    degrees C, 40 to 120, on a sweep about a point below the centre
//   vt_fuel_face.png       empty to full on the same sweep
//   vt_compass_card.png    the compass card strip, read through its front
// Faces are 256 x 256, the model's unit-diameter dial across the picture; angles are
// clockwise from twelve o'clock, as the needle tables of the demo panel file give them.
// Usage: vt_instrument_faces <data folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr int size = 256;
constexpr double centre = size / 2.0;
constexpr double faceRadius = 0.48 * size; // the face disc of the models

const QColor black(12, 12, 14);
const QColor white(235, 235, 230);

QPointF polar(double degrees, double radius)
{
    const double a = degrees * M_PI / 180.0;
    return QPointF(centre + radius * std::sin(a), centre - radius * std::cos(a));
}

void blankFace(QPainter& p, QImage& image)
{
    image.fill(black);
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

}

void tick(QPainter& p, double degrees, double length, double width)
{
    p.setPen(QPen(white, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(polar(degrees, faceRadius - 4), polar(degrees, faceRadius - 4 - length));
}

void label(QPainter& p, double degrees, double radius, const QString& text, int pixels)
{
    QFont font("DejaVu Sans");
    font.setPixelSize(pixels);
    font.setBold(true);
    p.setFont(font);
    p.setPen(white);
    const QPointF at = polar(degrees, radius);
    p.drawText(QRectF(at.x() - 30, at.y() - 15, 60, 30), Qt::AlignCenter, text);
}

void title(QPainter& p, const QString& text, double y)
{
    QFont font("DejaVu Sans");
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(white);
    p.drawText(QRectF(0, y - 12, size, 24), Qt::AlignCenter, text);
}

// A coloured band along the rim between two angles.
void arc(QPainter& p, double from, double to, const QColor& colour, double radius, double width)
{
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    QRectF box(centre - radius, centre - radius, 2 * radius, 2 * radius);
    // Qt counts from three o'clock anticlockwise in 1/16 degrees.
    p.drawArc(box, int((90 - from) * 16), int(-(to - from) * 16));
}

double airspeedAngle(double kmh)
{
    return kmh <= 40 ? kmh * 30.0 / 40.0 : 30.0 + (kmh - 40.0) * 300.0 / 210.0;
}

void drawAirspeed(QPainter& p)
{
    arc(p, airspeedAngle(70), airspeedAngle(150), QColor(40, 170, 60), faceRadius - 10, 10);
    arc(p, airspeedAngle(150), airspeedAngle(200), QColor(230, 200, 40), faceRadius - 10, 10);
    tick(p, airspeedAngle(200), 26, 4);
    for (int v = 40; v <= 250; v += 10)
        tick(p, airspeedAngle(v), v % 20 == 0 ? 18 : 10, v % 20 == 0 ? 3 : 2);
    for (int v = 40; v <= 240; v += 40)
        label(p, airspeedAngle(v), faceRadius - 42, QString::number(v), 20);
    title(p, "km/h", centre + 40);
}

double varioAngle(double ms)
{
    return -90.0 + ms * 32.0;
}

void drawVario(QPainter& p)
{
    for (int k = -10; k <= 10; ++k)
        tick(p, varioAngle(k * 0.5), k % 2 == 0 ? 18 : 10, k % 2 == 0 ? 3 : 2);
    for (int v = -4; v <= 4; v += 2)
        label(p, varioAngle(v), faceRadius - 40, QString::number(std::abs(v)), 22);
    label(p, varioAngle(0), faceRadius - 40, "0", 22);
    label(p, 10, faceRadius - 60, "+", 24);
    label(p, 170, faceRadius - 60, "-", 24);
    title(p, "m/s", centre + 44);
}

void drawAltimeter(QPainter& p)
{
    for (int k = 0; k < 50; ++k)
        tick(p, k * 7.2, k % 5 == 0 ? 18 : 9, k % 5 == 0 ? 3 : 1.5);
    for (int d = 0; d < 10; ++d)
        label(p, d * 36.0, faceRadius - 40, QString::number(d), 24);
    title(p, "ALT  m", centre + 38);
    title(p, "x 100", centre - 38);
}

// One g at twelve o'clock, where the memory needles rest before their first extreme.
double gAngle(double g)
{
    return (g - 1.0) * 30.0;
}

void drawGMeter(QPainter& p)
{
    arc(p, gAngle(-5), gAngle(-2.65), QColor(200, 40, 30), faceRadius - 10, 10);
    arc(p, gAngle(5.3 - 1.0), gAngle(5), QColor(200, 40, 30), faceRadius - 10, 10);
    for (int k = -10; k <= 10; ++k)
        tick(p, gAngle(k * 0.5), k % 2 == 0 ? 18 : 10, k % 2 == 0 ? 3 : 2);
    for (int g : {-4, -2, 0, 3, 5})
        label(p, gAngle(g), faceRadius - 40, QString::number(g), 22);
    label(p, gAngle(1), faceRadius - 40, "1", 22);
    title(p, "G", centre + 44);
}

void drawTurnSlip(QPainter& p)
{
    // Rate-one turns (3 deg/s) are half the needle's travel of 0.6 rad either way.
    const double rateOne = 0.3 * 180.0 / M_PI;
    tick(p, 0, 20, 4);
    for (double a : {-rateOne, rateOne}) {
        p.setPen(Qt::NoPen);
        p.setBrush(white);
        QPainterPath mark;
        mark.moveTo(polar(a - 4, faceRadius - 6));
        mark.lineTo(polar(a + 4, faceRadius - 6));
        mark.lineTo(polar(a, faceRadius - 30));
        mark.closeSubpath();
        p.drawPath(mark);
    }
    label(p, -62, faceRadius - 34, "L", 22);
    label(p, 62, faceRadius - 34, "R", 22);
    // The ball's tube: an arc about the control's pivot 0.45 above the centre, radius 0.7.
    const double pivotY = centre - 0.45 * size, radius = 0.7 * size;
    QRectF box(centre - radius, pivotY - radius, 2 * radius, 2 * radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(190, 200, 170), 30, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(box, int((270 - 19) * 16), int(38 * 16));
    p.setPen(QPen(black, 2));
    for (double a : {-3.5, 3.5})
        p.drawLine(QPointF(centre + (radius - 16) * std::sin(a * M_PI / 180), pivotY + (radius - 16) * std::cos(a * M_PI / 180)),
                   QPointF(centre + (radius + 16) * std::sin(a * M_PI / 180), pivotY + (radius + 16) * std::cos(a * M_PI / 180)));
    title(p, "TURN", centre - 30);
}

double tachoAngle(double rpm)
{
    return rpm / 3000.0 * 270.0 - 135.0;
}

void drawTacho(QPainter& p)
{
    arc(p, tachoAngle(2000), tachoAngle(2700), QColor(40, 170, 60), faceRadius - 10, 10);
    tick(p, tachoAngle(2700), 26, 4);
    for (int rpm = 0; rpm <= 3000; rpm += 100)
        tick(p, tachoAngle(rpm), rpm % 500 == 0 ? 18 : 9, rpm % 500 == 0 ? 3 : 1.5);
    for (int rpm = 0; rpm <= 3000; rpm += 500)
        label(p, tachoAngle(rpm), faceRadius - 42, QString::number(rpm / 100), 22);
    title(p, "RPM x 100", centre + 44);
}

// The sweep of the oil and fuel needles: 0.9 rad either side, about a point 0.25 of the
// dial below the centre.
constexpr double sweepPivot = centre + 0.25 * size;
constexpr double sweepHalf = 0.9 * 180.0 / M_PI; // degrees

QPointF sweepPoint(double fraction, double radius)
{
    const double a = (-sweepHalf + 2.0 * sweepHalf * fraction) * M_PI / 180.0;
    return QPointF(centre + radius * std::sin(a), sweepPivot - radius * std::cos(a));
}

void sweepScale(QPainter& p, const QStringList& labels, const QColor& band, double bandFrom, double bandTo)
{
    const double radius = 0.44 * size;
    QRectF box(centre - radius, sweepPivot - radius, 2 * radius, 2 * radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(band, 10, Qt::SolidLine, Qt::FlatCap));
    const double from = -sweepHalf + 2 * sweepHalf * bandFrom, to = -sweepHalf + 2 * sweepHalf * bandTo;
    p.drawArc(box, int((90 - from) * 16), int(-(to - from) * 16));
    for (int k = 0; k <= 8; ++k) {
        p.setPen(QPen(white, k % 2 == 0 ? 3 : 2, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(sweepPoint(k / 8.0, radius + 6), sweepPoint(k / 8.0, radius - (k % 2 == 0 ? 14 : 7)));
    }
    for (int i = 0; i < labels.size(); ++i) {
        QFont font("DejaVu Sans");
        font.setPixelSize(20);
        font.setBold(true);
        p.setFont(font);
        p.setPen(white);
        const QPointF at = sweepPoint(double(i) / (labels.size() - 1), radius - 32);
        p.drawText(QRectF(at.x() - 30, at.y() - 14, 60, 28), Qt::AlignCenter, labels[i]);
    }
}

void drawOilTemp(QPainter& p)
{
    sweepScale(p, {"40", "60", "80", "100", "120"}, QColor(40, 170, 60), 0.25, 0.75);
    title(p, QString::fromUtf8("OIL  \xc2\xb0" "C"), sweepPivot + 6);
}

void drawFuel(QPainter& p)
{
    sweepScale(p, {"E", "1/4", "1/2", "3/4", "F"}, QColor(200, 40, 30), 0.0, 0.12);
    title(p, "FUEL", sweepPivot + 6);
}

bool saveFace(const QString& folder, const char* name, const std::function<void(QPainter&)>& draw)
{
    QImage image(size, size, QImage::Format_RGB32);
    QPainter p;
    blankFace(p, image);
    draw(p);
    p.end();
    // Textures are uploaded bottom row first: the face's top goes last.
    return image.mirrored(false, true).save(folder + "/" + name);
}

// The card strip all round: heading h stands at s = (270 - h) / 360, the card's front,
// so numbers run right to left as on a card seen from behind its pivot. The card's t runs
// up from its lower edge, as the picture's rows are uploaded.
bool saveCompassCard(const QString& folder)
{
    const int width = 1024, height = 128;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    auto xOf = [&](double heading) {
        double s = (270.0 - heading) / 360.0;
        s -= std::floor(s);
        return s * width;
    };
    QFont font("DejaVu Sans");
    font.setPixelSize(44);
    font.setBold(true);
    p.setFont(font);
    for (int h = 0; h < 360; h += 5) {
        const double x = xOf(h);
        p.setPen(QPen(white, h % 10 == 0 ? 3 : 2));
        p.drawLine(QPointF(x, 0), QPointF(x, h % 10 == 0 ? 30 : 18));
        if (h % 30 == 0) {
            static const char* cardinal[] = {"N", "", "", "E", "", "", "S", "", "", "W", "", ""};
            QString text = cardinal[h / 30][0] ? QString(cardinal[h / 30]) : QString::number(h / 10);
            p.setPen(h == 0 ? QColor(240, 90, 40) : white);
            for (double offset : {0.0, -double(width), double(width)})
                p.drawText(QRectF(x + offset - 50, 40, 100, 70), Qt::AlignCenter, text);
        }
    }
    p.end();
    return image.save(folder + "/vt_compass_card.png");
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vt_instrument_faces <data folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + "/instruments";
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "vt_instrument_faces: cannot make %s\n", qPrintable(folder));
        return 1;
    }
    const bool ok = saveFace(folder, "vt_airspeed_face.png", drawAirspeed) &&
                    saveFace(folder, "vt_vario_face.png", drawVario) &&
                    saveFace(folder, "vt_altimeter_face.png", drawAltimeter) &&
                    saveFace(folder, "vt_gmeter_face.png", drawGMeter) &&
                    saveFace(folder, "vt_turnslip_face.png", drawTurnSlip) &&
                    saveFace(folder, "vt_tacho_face.png", drawTacho) &&
                    saveFace(folder, "vt_oiltemp_face.png", drawOilTemp) &&
                    saveFace(folder, "vt_fuel_face.png", drawFuel) && saveCompassCard(folder);
    if (!ok) {
        std::fprintf(stderr, "vt_instrument_faces: cannot write into %s\n", qPrintable(folder));
        return 1;
    }
    return 0;
}
