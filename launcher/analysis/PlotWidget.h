// One series of (x, y) points drawn as a polyline whose segments each have their own
// colour, over a grid whose x axis reads as a time of day: the analysis page's barogram
// (x seconds of the day, rising past 86400 after midnight; y altitude in metres).
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

class PlotWidget : public QWidget
{
public:
    explicit PlotWidget(QWidget* parent = nullptr);

    // False, keeping the old data, when x and y differ in count.
    bool setData(const std::vector<double>& x, const std::vector<double>& y, const std::vector<QColor>& colours);
    // Limits shown across the width and the height; limits that are empty or reversed are
    // logged and ignored.
    void setTransform(double x0, double x1, double y0, double y1);

    // A grid line: its pixel column (time) or row (value) and its label.
    struct GridLine
    {
        int pixel;
        QString label;
    };
    // Seconds between time lines: the first of 1, 2, 3, 5, 10, 15, 20, 30 s, 1, 2, 3, 5,
    // 10, 15, 20, 30 min, 1, 2, 3, 4, 6, 12, 24 h (doubled beyond) at least 100 pixels
    // apart, so at most 200.
    double timeStep() const;
    std::vector<GridLine> timeLines(const QRect& area) const;
    // Metres between value lines: 500, or finer where 500 would label fewer than two;
    // labelled with their unit ("500 m").
    double valueStep(const QRect& area) const;
    std::vector<GridLine> valueLines(const QRect& area) const;
    // "%02d:%02d:%02d" of a time in seconds, modulo 24 hours.
    static QString timeLabel(double seconds);
    // Pixel of a point, y growing upward from the bottom edge.
    QPoint toPixel(double x, double y) const;

    double xMin() const { return xMin_; }
    double xMax() const { return xMax_; }
    double yMin() const { return yMin_; }
    double yMax() const { return yMax_; }
    double xScale() const { return xScale_; }
    double yScale() const { return yScale_; }
    const std::vector<double>& xValues() const { return x_; }
    const std::vector<double>& yValues() const { return y_; }
    const std::vector<QColor>& colours() const { return colours_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateScales();
    std::vector<GridLine> valueLinesEvery(double step, const QRect& area) const;

    double xMin_ = 0, xMax_ = 1000;
    double yMin_ = 0, yMax_ = 1000;
    double xScale_ = 1, yScale_ = 1; // pixels per unit
    std::vector<double> x_, y_;
    std::vector<QColor> colours_; // colour of the segment that starts at the same index
};
