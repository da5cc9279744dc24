// Draws the launcher's images (logo, tool bar and settings icons, list arrows, map zoom
// buttons, list add and remove signs, the glider of the bottom bar) into a folder, under
// the names its forms use.
// Run with the offscreen Qt platform: vt_launcher_images <folder>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QColor dim("#cccccc");   // normal state on the black bars
const QColor bright("#ffffff"); // selected state
const QColor iconGrey("#e6e6e6"); // settings icons; the selected one is tinted from it
const QColor accent("#0078bd");

using Draw = std::function<void(QPainter&, const QColor&)>;

// Paints one image on a transparent ground by calling draw with the given colour, then writes it
// under name. The icon functions use pixel coordinates meant for a 24 or a 64 pixel square, so
// width and height must suit the function passed. A failed write is reported here and returned as
// false.
bool save(const QString& folder, const QString& name, int width, int height, const QColor& colour, const Draw& draw)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without this fill the parts left undrawn would show
    // rubbish.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is written. A fresh painter per image
        // also keeps pens and transforms from carrying over.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, colour);
    }
    if (!image.save(folder + "/" + name)) {
        fprintf(stderr, "vt_launcher_images: cannot write %s\n", qPrintable(folder + "/" + name));
        return false;
    }
    return true;
}

// Top view of a glider: long thin wing, fuselage, tailplane; centred in the box.
QPainterPath gliderPath(double centreX, double centreY, double span)
{
    // The nose points up the picture: the fuselage reaches 0.11 of the span ahead of centreY and
    // 0.33 behind it, so the point given lies in the wing.
    const double s = span / 2;
    QPainterPath path;
    // The wing, fuselage and tailplane overlap and run the same way round. Winding fill keeps the
    // overlaps solid, where the default odd-even rule would leave holes in them.
    path.setFillRule(Qt::WindingFill);
    QPainterPath wing;
    wing.moveTo(centreX - s, centreY - 0.02 * span);
    wing.lineTo(centreX + s, centreY - 0.02 * span);
    wing.lineTo(centreX + s * 0.97, centreY + 0.035 * span);
    wing.lineTo(centreX - s * 0.97, centreY + 0.035 * span);
    wing.closeSubpath();
    path.addPath(wing);
    path.addRoundedRect(QRectF(centreX - 0.022 * span, centreY - 0.11 * span, 0.044 * span, 0.44 * span),
                        0.02 * span, 0.02 * span);
    path.addRect(QRectF(centreX - 0.12 * span, centreY + 0.29 * span, 0.24 * span, 0.03 * span));
    return path;
}

// c colours only the name; the glider is in accent whatever is passed. width and height must be
// those of the image, since the glider's span and the text box come from them.
void drawLogo(QPainter& p, const QColor& c, int width, int height, int pixelSize)
{
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    const double gliderSpan = height * 1.3;
    // Half the span plus 2 puts the left wing tip 2 pixels from the edge. At height 32 the span is
    // 41.6, the right tip is at 43.6, and the text box runs from 49.6 to 168 in a picture 170
    // wide.
    p.drawPath(gliderPath(gliderSpan / 2 + 2, height * 0.36, gliderSpan));
    QFont font("DejaVu Sans");
    font.setBold(true);
    const QRectF textBox(gliderSpan + 8, 0, width - gliderSpan - 10, height);
    // The largest size up to pixelSize at which the name fits beside the glider.
    for (int size = pixelSize; size > 6; --size) {
        font.setPixelSize(size);
        // The spacing grows with the size, so both are set before each measurement. If no size
        // fits, the font stays at 7 pixels, the last size tried.
        font.setLetterSpacing(QFont::AbsoluteSpacing, size * 0.08);
        if (QFontMetricsF(font).horizontalAdvance("VENTORA") <= textBox.width())
            break;
    }
    p.setFont(font);
    p.setPen(c);
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, "VENTORA");
}

// A chevron pointing up (the scenery list's previous button) or down (next).
void drawChevron(QPainter& p, const QColor& c, bool up)
{
    p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Picture y grows downwards, so the upper point has the smaller value: up gives (5, 16), (12,
    // 8), (19, 16).
    const double tip = up ? 8 : 16, base = up ? 16 : 8;
    p.drawPolyline(QPolygonF({QPointF(5, base), QPointF(12, tip), QPointF(19, base)}));
}

// A magnifier with a plus (zoom in) or a minus (zoom out) in its glass.
void drawMagnifier(QPainter& p, const QColor& c, bool plus)
{
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(10, 10), 7, 7);
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15.5, 15.5), QPointF(21, 21));
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6.5, 10), QPointF(13.5, 10));
    if (plus)
        p.drawLine(QPointF(10, 6.5), QPointF(10, 13.5));
}

// A plain plus or minus, for adding and removing list entries.
void drawSign(QPainter& p, const QColor& c, bool plus)
{
    p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 12), QPointF(18, 12));
    if (plus)
        p.drawLine(QPointF(12, 6), QPointF(12, 18));
}

void drawFolder(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath path;
    path.moveTo(2, 5);
    path.lineTo(9, 5);
    path.lineTo(11, 7);
    path.lineTo(22, 7);
    path.lineTo(22, 20);
    path.lineTo(2, 20);
    path.closeSubpath();
    p.drawPath(path);
    // The line is painted opaque black, not cut out, so it looks like a gap only on a black bar.
    p.setBrush(Qt::black);
    p.drawRect(QRectF(4, 10, 16, 1.5));
}

void drawSave(QPainter& p, const QColor& c)
{
    QPainterPath disk;
    disk.moveTo(3, 3);
    disk.lineTo(18, 3);
    disk.lineTo(21, 6);
    disk.lineTo(21, 21);
    disk.lineTo(3, 21);
    disk.closeSubpath();
    QPainterPath holes;
    holes.addRect(QRectF(7, 3, 9, 6));       // shutter
    holes.addRect(QRectF(6, 13, 12, 8));     // label
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(disk.subtracted(holes));
    // The slider lies inside the shutter opening, so it is drawn after the cut; as part of disk it
    // would be removed with the opening.
    p.drawRect(QRectF(13, 4, 2, 4));
}

void drawGear(QPainter& p, const QColor& c, double size)
{
    const double centre = size / 2, outer = size * 0.46, inner = size * 0.34, hole = size * 0.14;
    QPainterPath gear;
    const int teeth = 8;
    // The outline has four corners to a tooth, 11.25 degrees apart. For i = 0 and 1 they lie at
    // about 5.6 and 16.9 degrees on the outer radius, for 2 and 3 at 28.1 and 39.4 on the inner
    // one, and i = 4 starts the next tooth 45 degrees on.
    for (int i = 0; i < teeth * 4; ++i) {
        double angle = (i + 0.5) * M_PI * 2 / (teeth * 4);
        double r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        QPointF point(centre + r * std::cos(angle), centre + r * std::sin(angle));
        if (i == 0)
            gear.moveTo(point);
        else
            gear.lineTo(point);
    }
    gear.closeSubpath();
    QPainterPath hub;
    hub.addEllipse(QPointF(centre, centre), hole, hole);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(gear.subtracted(hub));
}

void drawPower(QPainter& p, const QColor& c)
{
    QPen pen(c, 2.4, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting at 60
    // and turning 300 clockwise ends at 120, which leaves a 60 degree gap for the bar.
    p.drawArc(QRectF(4, 5, 16, 16), 60 * 16, -300 * 16); // open at the top
    p.drawLine(QPointF(12, 3), QPointF(12, 12));
}

void drawTools(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // wrench along one diagonal
    p.save();
    p.translate(32, 32);
    p.rotate(45);
    QPainterPath wrench;
    wrench.addRoundedRect(QRectF(-4, -16, 8, 38), 3, 3);
    wrench.addEllipse(QPointF(0, -20), 11, 11);
    QPainterPath jaw;
    // The cut starts 3 above the head's top (-20 - 11 = -31) and ends at its centre, so it breaks
    // through the rim and leaves an open slot.
    jaw.addRect(QRectF(-4, -34, 8, 14));
    p.drawPath(wrench.subtracted(jaw));
    // Without this restore the next translate and rotate would add to the wrench's: the two turns
    // would cancel and the screwdriver would stand upright, away from the centre.
    p.restore();
    // screwdriver along the other
    p.save();
    p.translate(32, 32);
    p.rotate(-45);
    p.drawRoundedRect(QRectF(-6, 6, 12, 20), 4, 4);
    p.drawRect(QRectF(-2, -22, 4, 30));
    p.drawRect(QRectF(-3.5, -26, 7, 5));
    p.restore();
}

void drawComputer(QPainter& p, const QColor& c)
{
    QPainterPath screen;
    screen.addRoundedRect(QRectF(6, 10, 52, 34), 3, 3);
    QPainterPath glass;
    glass.addRect(QRectF(10, 14, 44, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(screen.subtracted(glass));
    p.drawRect(QRectF(28, 44, 8, 7));
    p.drawRoundedRect(QRectF(18, 51, 28, 4), 2, 2);
}

void drawSpeaker(QPainter& p, const QColor& c)
{
    QPainterPath body;
    body.moveTo(8, 24);
    body.lineTo(18, 24);
    body.lineTo(30, 12);
    body.lineTo(30, 52);
    body.lineTo(18, 40);
    body.lineTo(8, 40);
    body.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(body);
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The arcs share the centre (30, 32), the middle of the cone's mouth, and each runs from 45
    // degrees below three o'clock to 45 above.
    for (double r : {10.0, 18.0, 26.0})
        p.drawArc(QRectF(30 - r, 32 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
}

void drawGamepad(QPainter& p, const QColor& c)
{
    QPainterPath pad;
    // The left half repeats the right one mirrored about x = 32 (50 and 14, 62 and 2, 49 and 15),
    // so a change to one side needs its mirror on the other.
    pad.moveTo(14, 18);
    pad.lineTo(50, 18);
    pad.cubicTo(60, 18, 64, 30, 62, 44);
    pad.cubicTo(61, 52, 54, 54, 49, 47);
    pad.lineTo(44, 40);
    pad.lineTo(20, 40);
    pad.lineTo(15, 47);
    pad.cubicTo(10, 54, 3, 52, 2, 44);
    pad.cubicTo(0, 30, 4, 18, 14, 18);
    pad.closeSubpath();
    QPainterPath holes;
    holes.addRect(QRectF(11, 27, 12, 4)); // cross
    holes.addRect(QRectF(15, 23, 4, 12));
    holes.addEllipse(QPointF(45, 25.5), 3, 3);
    holes.addEllipse(QPointF(51, 31.5), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(pad.subtracted(holes));
}

void drawNetwork(QPainter& p, const QColor& c)
{
    // Lines come first so that the boxes cover their ends: the upper line starts at y = 14, inside
    // the box that ends at 16.
    p.setPen(QPen(c, 3));
    p.drawLine(QPointF(32, 14), QPointF(32, 32));
    p.drawLine(QPointF(12, 32), QPointF(52, 32));
    p.drawLine(QPointF(12, 32), QPointF(12, 44));
    p.drawLine(QPointF(32, 32), QPointF(32, 44));
    p.drawLine(QPointF(52, 32), QPointF(52, 44));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(23, 4, 18, 12), 2, 2);
    for (double x : {12.0, 32.0, 52.0})
        p.drawRoundedRect(QRectF(x - 8, 44, 16, 12), 2, 2);
}

void drawPhone(QPainter& p, const QColor& c)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(18, 4, 28, 56), 5, 5);
    QPainterPath holes;
    holes.addRect(QRectF(21, 11, 22, 40));
    holes.addEllipse(QPointF(32, 55.5), 2.2, 2.2);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(body.subtracted(holes));
}

} // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before fonts are used. Its constructor also takes its own
    // options, such as -platform, out of argc and argv, so the check below sees only what is left.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: vt_launcher_images <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    // Results are joined with &=, not &&, so a failed image does not stop the ones after it, and
    // any failure makes the exit code 1.
    bool ok = true;
    auto logo = [](int width, int height, int pixels) {
        // Captured by copy, because the returned function outlives this call's parameters. The
        // size goes to save and to logo separately, and the two must agree.
        return [=](QPainter& p, const QColor& c) { drawLogo(p, c, width, height, pixels); };
    };
    ok &= save(folder, "ventora_logo_neg_small.png", 170, 32, bright, logo(170, 32, 18));
    ok &= save(folder, "ventora_logo_neg-200.png", 200, 64, bright, logo(200, 64, 26));
    for (const auto& [name, colour] : {std::pair{"folder_24.png", dim}, std::pair{"folder_24_br.png", bright}})
        ok &= save(folder, name, 24, 24, colour, drawFolder);
    for (const auto& [name, colour] : {std::pair{"save.png", dim}, std::pair{"save_br.png", bright}})
        ok &= save(folder, name, 24, 24, colour, drawSave);
    for (const auto& [name, colour] : {std::pair{"shut-down.png", dim}, std::pair{"shut-down_br.png", bright}})
        ok &= save(folder, name, 24, 24, colour, drawPower);
    for (bool up : {true, false})
        ok &= save(folder, up ? "arrow_up_24.png" : "arrow_down_24.png", 24, 24, dim,
                   [up](QPainter& p, const QColor& c) { drawChevron(p, c, up); });
    for (bool plus : {true, false})
        ok &= save(folder, plus ? "zoom_in_24.png" : "zoom_out_24.png", 24, 24, dim,
                   [plus](QPainter& p, const QColor& c) { drawMagnifier(p, c, plus); });
    for (bool plus : {true, false})
        ok &= save(folder, plus ? "plus_24.png" : "minus_24.png", 24, 24, dim,
                   [plus](QPainter& p, const QColor& c) { drawSign(p, c, plus); });
    ok &= save(folder, "configuration02.png", 24, 24, dim, [](QPainter& p, const QColor& c) { drawGear(p, c, 24); });
    // A span of 68 about x = 36 leaves 2 pixels at each side of the 72. The colour passed is
    // ignored in favour of accent.
    ok &= save(folder, "glider_small.png", 72, 28, bright, [](QPainter& p, const QColor&) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawPath(gliderPath(36, 9, 68));
    });
    ok &= save(folder, "iconmonstr-tools-3-64.png", 64, 64, iconGrey, drawTools);
    ok &= save(folder, "iconmonstr-computer-5-64.png", 64, 64, iconGrey, drawComputer);
    ok &= save(folder, "iconmonstr-audio-21-64.png", 64, 64, iconGrey, drawSpeaker);
    ok &= save(folder, "iconmonstr-gamepad-11-64.png", 64, 64, iconGrey, drawGamepad);
    ok &= save(folder, "iconmonstr-networking-5-64.png", 64, 64, iconGrey, drawNetwork);
    ok &= save(folder, "iconmonstr-smartphone-1-64.png", 64, 64, iconGrey, drawPhone);
    return ok ? 0 : 1;
}
