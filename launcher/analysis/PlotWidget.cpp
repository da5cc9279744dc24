#include "launcher/analysis/PlotWidget.h"

#include "base/BtkLogger.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

PlotWidget::PlotWidget(QWidget* parent) : QWidget(parent)
{
    setStyleSheet("border-radius: 8px;");
}

bool PlotWidget::setData(const std::vector<double>& x, const std::vector<double>& y,
                         const std::vector<QColor>& colours)
{
    if (x.size() != y.size())
        return false;
    x_ = x;
    y_ = y;
    colours_ = colours;
    update();
    return true;
}

void PlotWidget::setTransform(double x0, double x1, double y0, double y1)
{
    // Also refuses NaN limits, which compare false both ways.
    if (!(x0 < x1) || !(y0 < y1)) {
        logError() << "PlotWidget::setTransform() Invalid limits: " << x0 << ", " << x1 << ", " << y0 << ", " << y1;
        return;
    }
    xMin_ = x0;
    xMax_ = x1;
    yMin_ = y0;
    yMax_ = y1;
    updateScales();
    fprintf(stderr, "setTransform(%g, %g, %g, %g), size = %d x %d\n", x0, x1, y0, y1, width(), height());
    update();
}

void PlotWidget::updateScales()
{
    xScale_ = width() / (xMax_ - xMin_);
    yScale_ = height() / (yMax_ - yMin_);
}

void PlotWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateScales();
}

QPoint PlotWidget::toPixel(double x, double y) const
{
    return QPoint(static_cast<int>((x - xMin_) * xScale_), static_cast<int>(height() - (y - yMin_) * yScale_));
}

QString PlotWidget::timeLabel(double seconds)
{
    const int t = static_cast<int>(seconds);
    char text[16];
    snprintf(text, sizeof text, "%02d:%02d:%02d", (t / 3600) % 24, (t / 60) % 60, t % 60);
    return QString::fromLatin1(text);
}

double PlotWidget::timeStep() const
{
    // Steps a clock reads at a glance; no two neighbours more than twice apart, so the first
    // one at least 100 pixels wide is at most 200.
    static const double steps[] = {1,   2,   3,    5,    10,   15,   20,    30,    60,    120,   180,  300,
                                   600, 900, 1200, 1800, 3600, 7200, 10800, 14400, 21600, 43200, 86400};
    for (double step : steps)
        if (xScale_ * step >= 100)
            return step;
    double step = steps[std::size(steps) - 1];
    // Bounded, so that a degenerate scale cannot spin.
    for (int i = 0; i < 64 && xScale_ * step < 100; ++i)
        step *= 2;
    return step;
}

std::vector<PlotWidget::GridLine> PlotWidget::timeLines(const QRect& area) const
{
    std::vector<GridLine> lines;
    const double step = timeStep();
    const int left = area.left(), right = area.left() + area.width();
    for (double t = 0; t <= xMax_; t += step) {
        if (t < xMin_)
            continue;
        const int px = toPixel(t, 0).x();
        if (px >= left && px <= right)
            lines.push_back({px, timeLabel(t)});
    }
    return lines;
}

double PlotWidget::valueStep(const QRect& area) const
{
    // Every 500 m while that labels the axis twice; a short flight's few hundred metres
    // get a finer step (250, 100, 50, ... m), its lines kept 30 pixels apart.
    const double steps[] = {500, 250, 100, 50, 25, 10, 5, 2, 1};
    double chosen = steps[0];
    for (double step : steps) {
        if (step != steps[0] && yScale_ * step < 30)
            break;
        chosen = step;
        if (valueLinesEvery(step, area).size() >= 2)
            break;
    }
    return chosen;
}

std::vector<PlotWidget::GridLine> PlotWidget::valueLinesEvery(double step, const QRect& area) const
{
    std::vector<GridLine> lines;
    const int top = area.top(), bottom = area.top() + area.height();
    // From the first multiple of the step at or above both 0 and the lower limit.
    for (double a = std::max(0.0, std::ceil(yMin_ / step)) * step; a <= yMax_; a += step) {
        const int py = toPixel(0, a).y();
        if (py >= top && py <= bottom)
            lines.push_back({py, QString::number(a, 'g', 6) + " m"});
    }
    return lines;
}

std::vector<PlotWidget::GridLine> PlotWidget::valueLines(const QRect& area) const
{
    return valueLinesEvery(valueStep(area), area);
}

void PlotWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect area(0, 0, width(), height());
    const int right = area.left() + area.width(), bottom = area.top() + area.height();
    painter.fillRect(area, QColor(33, 33, 33, 255));

    painter.setPen(QColor(180, 180, 180, 255));
    for (const GridLine& line : timeLines(area)) {
        painter.drawLine(line.pixel, area.top(), line.pixel, bottom);
        painter.drawText(line.pixel + 1, bottom - 1, line.label);
    }
    const int ascent = painter.fontMetrics().ascent();
    for (const GridLine& line : valueLines(area)) {
        painter.drawLine(area.left(), line.pixel, right, line.pixel);
        // Above its line, or below it where the top edge would cut the label.
        const bool below = line.pixel - 1 - ascent < area.top();
        painter.drawText(area.left() + 1, below ? line.pixel + 1 + ascent : line.pixel - 1, line.label);
    }

    auto inside = [&](const QPoint& p) {
        return p.x() >= area.left() && p.x() <= right && p.y() >= area.top() && p.y() <= bottom;
    };
    for (size_t i = 1; i < x_.size(); ++i) {
        const QPoint a = toPixel(x_[i - 1], y_[i - 1]), b = toPixel(x_[i], y_[i]);
        if (!inside(a) && !inside(b))
            continue;
        // Without a colour of its own a segment keeps the pen of the one before.
        if (colours_.size() > i)
            painter.setPen(colours_[i - 1]);
        painter.drawLine(a, b);
    }
}
