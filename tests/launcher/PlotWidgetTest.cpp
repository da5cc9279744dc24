// The barogram plot: its scales, time and value grids, data checks and the pixels painted.
#include "LauncherTestSupport.h"

#include "launcher/analysis/PlotWidget.h"
#include "support/LogCapture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QStringList labels(const std::vector<PlotWidget::GridLine>& lines)
{
    QStringList all;
    for (const PlotWidget::GridLine& line : lines)
        all << line.label;
    return all;
}

enum class Hue { Red, Blue };

// Whether a pixel of that hue lies in column x within two rows of row y.
bool hueNear(const QImage& image, int x, int y, Hue hue)
{
    for (int row = y - 2; row <= y + 2; ++row) {
        const QColor c(image.pixel(x, row));
        const int strong = hue == Hue::Red ? c.red() : c.blue();
        const int weak = hue == Hue::Red ? c.blue() : c.red();
        if (strong > 90 && strong - weak > 50) // antialiased: a 1 px diagonal spreads over two rows
            return true;
    }
    return false;
}

QImage paint(PlotWidget& plot)
{
    QImage image(plot.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    plot.render(&image);
    return image;
}

class Plot : public testing::Test
{
protected:
    void SetUp() override { plot.resize(600, 300); }
    bool app_ = (launcherApplication(), true); // before the widget
    PlotWidget plot;
};

TEST_F(Plot, TenMinutesOn600PixelsDrawTimeLinesEveryTwoMinutes)
{
    plot.setTransform(36000, 36600, 0, 1000);
    EXPECT_DOUBLE_EQ(plot.xScale(), 1.0);
    EXPECT_DOUBLE_EQ(plot.yScale(), 0.3);
    EXPECT_EQ(plot.timeStep(), 120); // the first clock step of 100 px or more
    const std::vector<PlotWidget::GridLine> lines = plot.timeLines(plot.rect());
    EXPECT_EQ(labels(lines), QStringList({"10:00:00", "10:02:00", "10:04:00", "10:06:00", "10:08:00", "10:10:00"}));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1].pixel, 120);
    EXPECT_EQ(lines[5].pixel, 600);

    // Drawn grey over the dark ground (antialiased across two columns), nothing between.
    const QImage image = paint(plot);
    EXPECT_GT(std::max(QColor(image.pixel(119, 100)).red(), QColor(image.pixel(120, 100)).red()), 100);
    EXPECT_EQ(image.pixel(60, 100), QColor(33, 33, 33).rgb());
}

TEST_F(Plot, TimeStepsAreClockStepsOneToTwoHundredPixelsApart)
{
    struct Case
    {
        double span; // s over 600 px
        double step;
    };
    // A four-minute hop once had lines every 37.5 s.
    for (const Case& c : {Case{36000, 7200}, Case{3600, 600}, Case{1200, 300}, Case{240, 60}, Case{960, 180},
                          Case{60, 10}, Case{4, 1}, Case{86400 * 10, 172800}}) {
        plot.setTransform(0, c.span, 0, 1000);
        EXPECT_EQ(plot.timeStep(), c.step) << c.span;
        const double pixels = plot.xScale() * plot.timeStep();
        EXPECT_GE(pixels, 100);
        EXPECT_LE(pixels, 200);
    }
}

TEST_F(Plot, TimesPastMidnightReadModulo24Hours)
{
    EXPECT_EQ(PlotWidget::timeLabel(86700), QString("00:05:00"));
    EXPECT_EQ(PlotWidget::timeLabel(3723.9), QString("01:02:03"));
    plot.setTransform(86100, 86700, 0, 1000);
    EXPECT_EQ(labels(plot.timeLines(plot.rect())).last(), QString("00:04:00"));
}

TEST_F(Plot, ValueGridEvery500FromZero)
{
    plot.resize(600, 280);
    plot.setTransform(0, 600, -100, 1300);
    const std::vector<PlotWidget::GridLine> lines = plot.valueLines(plot.rect());
    EXPECT_EQ(labels(lines), QStringList({"0 m", "500 m", "1000 m"}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].pixel, 260); // 100 m above the bottom at 0.2 px/m
    EXPECT_EQ(lines[2].pixel, 60);
}

// A short flight spans a few hundred metres: 500 m lines would label its axis once or not
// at all, so the step gets finer until two lines at least 30 pixels apart carry labels.
TEST_F(Plot, ShortFlightsGetAtLeastTwoAltitudeLabels)
{
    struct Case
    {
        double low, high; // value limits (m) over 300 px
        double step;
        QStringList labels;
    };
    const Case cases[] = {
        {-100, 1300, 500, {"0 m", "500 m", "1000 m"}}, // a long flight keeps the 500 m grid
        {420, 880, 250, {"500 m", "750 m"}},
        {1120, 1380, 100, {"1200 m", "1300 m"}},
        {2020, 2180, 50, {"2050 m", "2100 m", "2150 m"}},
        {-100, 100, 100, {"0 m", "100 m"}}, // a flat line at 0
    };
    for (const Case& c : cases) {
        plot.setTransform(0, 600, c.low, c.high);
        EXPECT_EQ(plot.valueStep(plot.rect()), c.step) << c.low;
        const std::vector<PlotWidget::GridLine> lines = plot.valueLines(plot.rect());
        EXPECT_EQ(labels(lines), c.labels) << c.low;
        for (size_t i = 1; i < lines.size(); ++i)
            EXPECT_GE(lines[i - 1].pixel - lines[i].pixel, 30) << c.low;
    }
    // The label of a line at the very top is drawn under it, not cut by the edge: light
    // text pixels in the rows just below the top line at the left end.
    plot.setTransform(0, 600, -100, 100);
    const QImage image = paint(plot);
    int text = 0;
    for (int y = 2; y < 16; ++y)
        for (int x = 1; x < 30; ++x)
            text += QColor(image.pixel(x, y)).red() > 100;
    EXPECT_GT(text, 5) << "the 100 m label under the top edge";
}

TEST_F(Plot, SetDataNeedsEqualCounts)
{
    ASSERT_TRUE(plot.setData({0, 1, 2}, {5, 6, 7}, {Qt::red, Qt::blue}));
    EXPECT_FALSE(plot.setData({0, 1, 2, 3, 4}, {1, 2, 3, 4}, {}));
    EXPECT_EQ(plot.xValues(), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(plot.yValues(), (std::vector<double>{5, 6, 7}));
}

TEST_F(Plot, InvalidLimitsAreLoggedAndIgnored)
{
    plot.setTransform(100, 200, 0, 50);
    LogCapture log;
    struct Case
    {
        double x0, x1, y0, y1;
    };
    for (const Case& c : {Case{300, 300, 0, 1}, Case{0, 1, 5, 4}, Case{0, 1, NAN, 4}}) {
        plot.setTransform(c.x0, c.x1, c.y0, c.y1);
        EXPECT_EQ(plot.xMin(), 100);
        EXPECT_EQ(plot.xMax(), 200);
        EXPECT_EQ(plot.yMax(), 50);
    }
    EXPECT_EQ(log.count("PlotWidget::setTransform() Invalid limits: "), 3);
    EXPECT_TRUE(log.contains("Invalid limits: 300, 300, 0, 1")) << log.text();
}

TEST_F(Plot, SegmentsTakeTheColourOfTheirFirstPoint)
{
    plot.setTransform(0, 600, 0, 300);
    // A rising line in red, then a falling one in blue. A segment takes its colour only when
    // a colour follows it: the third one keeps the blue pen, the green is never drawn.
    ASSERT_TRUE(plot.setData({50, 250, 450, 550}, {50, 250, 50, 150}, {Qt::red, Qt::blue, Qt::green}));
    const QImage image = paint(plot);
    image.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/launcher-plot-segments.png"));
    const int h = plot.height();
    EXPECT_TRUE(hueNear(image, 150, h - 150, Hue::Red));
    EXPECT_FALSE(hueNear(image, 150, h - 150, Hue::Blue));
    EXPECT_TRUE(hueNear(image, 350, h - 150, Hue::Blue));
    EXPECT_TRUE(hueNear(image, 500, h - 100, Hue::Blue));
}

TEST_F(Plot, SegmentWithBothEndsOutsideIsNotDrawn)
{
    plot.setTransform(0, 600, 0, 300);
    // From inside to beyond the top: drawn up to the edge. Both ends outside, on either side
    // of the widget, crossing it: not drawn at all.
    ASSERT_TRUE(plot.setData({100, 500}, {100, 500}, {Qt::red, Qt::red}));
    QImage image = paint(plot);
    EXPECT_TRUE(hueNear(image, 200, 300 - 200, Hue::Red));
    ASSERT_TRUE(plot.setData({300, 300}, {-50, 400}, {Qt::red, Qt::red}));
    image = paint(plot);
    for (int y = 2; y < 298; y += 5)
        ASSERT_FALSE(hueNear(image, 300, y, Hue::Red)) << y;
}

} // namespace
