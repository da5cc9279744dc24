/*
 * Drives a QWindDial with synthetic mouse events, setter calls and rendered images, and checks the
 * angle, signals, ring geometry and colours that result. Tests that click or compare pixels build
 * a DialFixture and assert `exposed` before going on; the others create the application themselves
 * and use a dial that is not shown. Signal spies are attached after any preparing setter call, so
 * their counts hold only what the step under test emits. Bearings run clockwise from north, and
 * north reads 360, not 0.
 */
#include "LauncherTestSupport.h"

#include "launcher/app/QWindDial.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A base class is constructed before any member, so the application exists when `dial` is built;
// Qt needs that for every widget. A call in DialFixture's own constructor body would come too
// late.
struct AppFirst
{
    AppFirst() { launcherApplication(); }
};

struct DialFixture : AppFirst
{
    DialFixture()
    {
        // An even 200 by 200 puts the centre at (100, 100), on which the literal click points
        // below rely.
        dial.resize(200, 200);
        dial.show();
        // Kept in a flag because a gtest ASSERT cannot be used in a constructor; each test asserts
        // it instead.
        exposed = QTest::qWaitForWindowExposed(&dial);
    }
    QWindDial dial;
    bool exposed = false;
};

TEST(WindDial, PressGivesTheCompassBearingFromTheCentre)
{
    struct Case
    {
        int dx, dy; // from the centre, y down on the screen
        int bearing;
    };
    // Bearings are truncated, not rounded: 30.96 gives 30, and (80, -1) lies at 89.28 and gives
    // 89.
    const Case cases[] = {
        {0, -60, 360},  {60, 0, 90},    {0, 60, 180},   {-60, 0, 270},
        {3, -5, 30},    // atan(0.6) = 30.96 degrees east of north
        {-3, -5, 329},  // the same west of north: 329.04
        {1, -80, 360},  // 0.7 degrees right of up truncates to 0, which reads 360
        {50, 50, 135},  {-50, 50, 225}, {-50, -50, 315}, {50, -50, 45},
        {80, -1, 89},   {-80, 1, 269},
    };
    DialFixture f;
    ASSERT_TRUE(f.exposed);
    ASSERT_EQ(f.dial.centre(), QPoint(100, 100));
    for (const Case& c : cases) {
        // New spies for each case start from zero while the dial keeps its last angle. The first
        // case presses north on a dial already at 360 and still expects one signal.
        QSignalSpy changed(&f.dial, &QWindDial::angleChanged);
        QSignalSpy moved(&f.dial, &QWindDial::dialMoved);
        QTest::mousePress(&f.dial, Qt::LeftButton, {}, QPoint(100 + c.dx, 100 + c.dy));
        QTest::mouseRelease(&f.dial, Qt::LeftButton, {}, QPoint(100 + c.dx, 100 + c.dy));
        EXPECT_EQ(f.dial.angle(), c.bearing) << c.dx << "," << c.dy;
        ASSERT_EQ(changed.count(), 1) << c.dx << "," << c.dy;
        EXPECT_EQ(changed.at(0).at(0).toInt(), c.bearing);
        EXPECT_EQ(moved.count(), 0) << "a press alone is no drag";
    }
}

TEST(WindDial, DragEmitsBothSignals)
{
    DialFixture f;
    ASSERT_TRUE(f.exposed);
    QSignalSpy changed(&f.dial, &QWindDial::angleChanged);
    QSignalSpy moved(&f.dial, &QWindDial::dialMoved);
    QTest::mousePress(&f.dial, Qt::LeftButton, {}, QPoint(100, 40));
    // A move has no causing button; the held one goes in the buttons mask. sendEvent returns after
    // delivery, so the spies are up to date.
    QMouseEvent move(QEvent::MouseMove, QPointF(160, 100), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.dial, &move);
    QTest::mouseRelease(&f.dial, Qt::LeftButton, {}, QPoint(160, 100));
    // The press gives 360 and the move 90; the release at the same spot adds nothing.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 360);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 90);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 90);
    EXPECT_EQ(f.dial.angle(), 90);
}

TEST(WindDial, PressOnTheCentreKeepsThePreviousAngle)
{
    DialFixture f;
    ASSERT_TRUE(f.exposed);
    // Set before the spies exist, because setAngle emits angleChanged itself.
    f.dial.setAngle(123);
    QSignalSpy changed(&f.dial, &QWindDial::angleChanged);
    QSignalSpy moved(&f.dial, &QWindDial::dialMoved);
    QTest::mousePress(&f.dial, Qt::LeftButton, {}, QPoint(100, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 100), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.dial, &move);
    QTest::mouseRelease(&f.dial, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(f.dial.angle(), 123);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(f.dial.angleFromPosition(100, 100), 0) << "the centre has no bearing";
}

TEST(WindDial, SetAngleStoresZeroAs360AndAlwaysEmits)
{
    launcherApplication();
    QWindDial dial;
    EXPECT_EQ(dial.angle(), 360);
    QSignalSpy changed(&dial, &QWindDial::angleChanged);
    QSignalSpy moved(&dial, &QWindDial::dialMoved);
    dial.setAngle(0);
    EXPECT_EQ(dial.angle(), 360);
    dial.setAngle(45);
    dial.setAngle(45);
    // Each call emits, even the repeated 45, and the first signal carries the stored 360 rather
    // than the 0 passed in.
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 360);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 45);
    EXPECT_EQ(changed.at(2).at(0).toInt(), 45);
    EXPECT_EQ(moved.count(), 0);
}

TEST(WindDial, RingFollowsTheSmallerHalfOfTheSize)
{
    struct Case
    {
        int w, h, r;
    };
    const Case cases[] = {{100, 60, 30}, {60, 100, 30}, {200, 200, 100}, {101, 151, 50}};
    launcherApplication();
    for (const Case& c : cases) {
        QWindDial dial;
        // With its default minimum of 100 by 100 the dial would refuse the 60 pixel sides.
        dial.setMinimumSize(0, 0);
        dial.resize(c.w, c.h);
        // Qt holds back the resize event of a hidden widget until it is shown, so it is sent by
        // hand.
        QResizeEvent resize(QSize(c.w, c.h), QSize());
        QApplication::sendEvent(&dial, &resize);
        EXPECT_EQ(dial.centre(), QPoint(c.w / 2, c.h / 2));
        // Coordinates are relative to the centre and both corners are inclusive: 100 by 60 has r =
        // 30 and gives -25 to 25.
        EXPECT_EQ(dial.ringRect(), QRect(QPoint(5 - c.r, 5 - c.r), QPoint(c.r - 5, c.r - 5))) << c.w << "x" << c.h;
    }
    QWindDial dial;
    EXPECT_EQ(dial.minimumSize(), QSize(100, 100));
}

QImage paint(QWindDial& dial, const char* file)
{
    QImage image = dial.grab().toImage();
    image.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/" + file));
    return image;
}

// Mean colour of a small patch, to be robust against antialiasing.
QColor patch(const QImage& image, int x, int y)
{
    // Sums the nine pixels around (x, y), which must lie at least one pixel inside the image.
    int r = 0, g = 0, b = 0, n = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx, ++n) {
            const QColor c = image.pixelColor(x + dx, y + dy);
            r += c.red();
            g += c.green();
            b += c.blue();
        }
    return QColor(r / n, g / n, b / n);
}

TEST(WindDial, DisabledDialGreysTheArrowAndKeepsTheRing)
{
    DialFixture f;
    ASSERT_TRUE(f.exposed);
    f.dial.setRingColor(QColor(0, 0x78, 0xbd));
    f.dial.setAngle(90);
    f.dial.setVelocity(7.5);
    // Here ring.right() is 95, so the arrow is sampled at x = 185, the opposite side at 15 and the
    // ring at 5.
    const QRect ring = f.dial.ringRect();
    // Arrowhead at 90 degrees: between the ring's right edge and 22.5 px inside it.
    const QPoint arrow(100 + ring.right() - 10, 100);
    const QPoint ringLeft(100 + ring.left(), 100);
    const QPoint opposite(100 - ring.right() + 10, 100); // where an arrow at 270 would be

    const QImage enabled = paint(f.dial, "launcher-wind-dial.png");
    EXPECT_EQ(patch(enabled, arrow.x(), arrow.y()), QColor(255, 0, 0));
    EXPECT_NE(patch(enabled, opposite.x(), opposite.y()), QColor(255, 0, 0));
    EXPECT_EQ(patch(enabled, ringLeft.x(), ringLeft.y()), QColor(0, 0x78, 0xbd));

    f.dial.setEnabled(false);
    const QImage disabled = paint(f.dial, "launcher-wind-dial-disabled.png");
    EXPECT_EQ(patch(disabled, arrow.x(), arrow.y()), QColor(100, 100, 100));
    EXPECT_EQ(patch(disabled, ringLeft.x(), ringLeft.y()), QColor(0, 0x78, 0xbd));
}

// Dark pixels of the text rows above and below the centre.
int darkPixels(const QImage& image, int y0, int y1)
{
    // Columns 40 to 159 leave the ring out of the count; y1 is exclusive.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 40; x < 160; ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++n;
    return n;
}

TEST(WindDial, SpeedLineIsDrawnOnlyWhenShown)
{
    DialFixture f;
    ASSERT_TRUE(f.exposed);
    f.dial.setTextColor(Qt::black);
    f.dial.setVelocity(12.5);
    const QImage shown = f.dial.grab().toImage();
    EXPECT_GT(darkPixels(shown, 60, 99), 0) << "angle above the centre";
    EXPECT_GT(darkPixels(shown, 101, 130), 0) << "speed below the centre";
    f.dial.setShowVelocity(false);
    const QImage hidden = f.dial.grab().toImage();
    // Without the speed line the angle moves to the middle, so the rows below it must be empty.
    EXPECT_EQ(darkPixels(hidden, 112, 140), 0) << "no speed line";
    EXPECT_GT(darkPixels(hidden, 88, 112), 0) << "angle centred";
}

} // namespace
