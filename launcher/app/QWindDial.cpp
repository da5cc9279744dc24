/*
 * Draws a dial on which the user sets a bearing, with a velocity as a second, display-only figure.
 * A resize works out the centre and a ring rectangle relative to it; painting moves the origin to
 * that centre, and pointer positions become bearings around the same point. The setters store a
 * value and ask for a repaint. setAngle and the mouse handlers also emit signals, after angle_ has
 * its new value, so a slot can read it back.
 */
#include "launcher/app/QWindDial.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

QWindDial::QWindDial(QWidget* parent) : QWidget(parent)
{
    textFont_.setPointSize(12);
    textFont_.setWeight(75);
    setMinimumSize(100, 100);
    updateGeometry();
}

// Hides the non-virtual QWidget::updateGeometry. A 100 x 100 widget gives r = 50 and a ring from
// -45 to 45; the 5 pixels left over keep the thick pen inside the widget.
void QWindDial::updateGeometry()
{
    centre_ = QPoint(width() / 2, height() / 2);
    const int r = std::min(width() / 2, height() / 2);
    ring_ = QRect(QPoint(5 - r, 5 - r), QPoint(r - 5, r - 5));
}

int QWindDial::angleFromPosition(int x, int y) const
{
    const double dx = x - centre_.x();
    const double dy = centre_.y() - y;
    if (dx == 0 && dy == 0)
        return 0;
    // With dy = 0 the division gives plus or minus infinity, so atan yields 90 or -90, which
    // becomes 270. Below the centre 180 is added: dx = 10, dy = -10 gives -45, then 135.
    const double a = std::atan(dx / dy) * 57.29577951308232;
    int result;
    if (dy >= 0 && a > 0)
        result = static_cast<int>(std::trunc(a));
    else if (dy >= 0 && a == 0)
        result = 360;
    else if (dy >= 0)
        result = static_cast<int>(std::trunc(a + 360));
    else
        result = static_cast<int>(std::trunc(a + 180));
    // Just right of north the angle truncates to 0, which is reserved for the centre.
    return result == 0 ? 360 : result;
}

bool QWindDial::takePointer(const QPoint& pos)
{
    const int a = angleFromPosition(pos.x(), pos.y());
    if (a == 0)
        return false;
    angle_ = a;
    update();
    return true;
}

void QWindDial::setAngle(int value)
{
    angle_ = value == 0 ? 360 : value;
    update();
    emit angleChanged(angle_);
}

void QWindDial::setVelocity(double value)
{
    velocity_ = value;
    update();
}

void QWindDial::setVelocityUnits(const QString& units)
{
    units_ = units;
    update();
}

void QWindDial::setShowVelocity(bool on)
{
    showVelocity_ = on;
    update();
}

void QWindDial::setArrowColor(const QColor& colour)
{
    arrowColour_ = colour;
    update();
}

void QWindDial::setRingColor(const QColor& colour)
{
    ringColour_ = colour;
    update();
}

void QWindDial::setTextColor(const QColor& colour)
{
    textColour_ = colour;
    update();
}

void QWindDial::setTextFont(const QFont& font)
{
    textFont_ = font;
    update();
}

void QWindDial::paintEvent(QPaintEvent*)
{
    const QColor grey(100, 100, 100);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(centre_);

    painter.save();
    // Positive angles turn clockwise on screen, as compass bearings do; save and restore keep the
    // ring and the texts upright.
    painter.rotate(angle_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? arrowColour_ : grey);
    // Pie angles are sixteenths of a degree, counterclockwise from three o'clock: 80 to 100
    // degrees is a wedge around the top.
    painter.drawPie(QRect(-45, ring_.top(), 90, 45), 80 * 16, 20 * 16);
    painter.restore();

    painter.setPen(QPen(ringColour_, 5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring_.left(), ring_.top(), ring_.right() - ring_.left(), ring_.bottom() - ring_.top());

    painter.setPen(isEnabled() ? textColour_ : grey);
    painter.setFont(textFont_);
    const QString angleText = QString::number(angle_) + QChar(0x00B0);
    const int w = ring_.right() - ring_.left();
    if (showVelocity_) {
        painter.drawText(QRect(ring_.left(), ring_.top(), w, ring_.bottom() + 2), Qt::AlignHCenter | Qt::AlignBottom,
                         angleText);
        painter.drawText(QRect(ring_.left(), -2, w, ring_.bottom()), Qt::AlignHCenter | Qt::AlignTop,
                         QString::number(velocity_, 'f', 1) + " " + units_);
    } else {
        painter.drawText(QRect(ring_.left(), ring_.top(), w, ring_.bottom() - ring_.top()), Qt::AlignCenter,
                         angleText);
    }
}

void QWindDial::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateGeometry();
}

void QWindDial::mousePressEvent(QMouseEvent* event)
{
    if (takePointer(event->pos()))
        emit angleChanged(angle_);
}

void QWindDial::mouseMoveEvent(QMouseEvent* event)
{
    // Only a drag emits dialMoved; a press and setAngle emit angleChanged alone.
    if (!takePointer(event->pos()))
        return;
    emit angleChanged(angle_);
    emit dialMoved(angle_);
}
