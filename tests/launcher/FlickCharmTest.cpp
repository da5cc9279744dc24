// Kinetic scrolling on a list under QTest; the charm's clocks are stepped by the test.
#include "LauncherTestSupport.h"

#include "launcher/app/FlickCharm.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks drag, flick and click handling of a scrolling filter on a 40-item list, with exact pixel
// and speed values. The clock registers itself as the filter's time source and moves only when a
// test adds to its counter, so elapsed times are exact. The fixture feeds mouse events into the
// filter or steps its tick by hand, then reads the shared record and the scroll bar. A drag needs
// a press, moves with the clock advanced between them, and a release before ticks can coast.
class SteppedTime : public FlickTimeSource
{
public:
    SteppedTime() { FlickCharm::setTimeSource(this); }
    ~SteppedTime() override { FlickCharm::setTimeSource(nullptr); }
    qint64 nowMs() override { return now; }
    qint64 now = 1000;
};

// Shared at namespace level because Qt's message handler is a plain function pointer and cannot
// carry a capture.
QStringList warnings;
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        warnings << text;
}

class FlickCharmTest : public testing::Test
{
protected:
    FlickCharmTest()
    {
        for (int i = 0; i < 40; ++i)
            list.addItem(QString("Item %1").arg(i));
        // Per-pixel mode makes the scroll bar count pixels, so a 20 px drag can be checked as a
        // change of 20.
        list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list.resize(200, 300);
        charm.enableOn(&list);
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
        // The record is looked up by the viewport, which receives the mouse events, although the
        // charm was enabled on the list.
        record = charm.data(list.viewport());
    }
    // Sends one mouse event to the viewport as the window system would; true when the
    // charm took it.
    bool send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Calls the filter directly instead of delivering the event, so the result shows the
        // charm's decision and an event it lets through does not reach the list.
        QMouseEvent event(type, pos, button, buttons, modifiers);
        return charm.eventFilter(list.viewport(), &event);
    }
    bool press(QPoint pos) { return send(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton); }
    // Qt reports a move with no causing button; the held left button appears only in the button
    // set.
    bool move(QPoint pos) { return send(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton); }
    bool release(QPoint pos) { return send(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton); }
    int scrollValue() const { return list.verticalScrollBar()->value(); }

    // Members are built in this order: the application must exist before the list, and the clock
    // is in place before the charm. Destruction runs in reverse, so the charm goes before the list
    // and the clock last.
    QApplication& app = launcherApplication();
    SteppedTime time;
    QListWidget list;
    FlickCharm charm;
    FlickData* record = nullptr;
};

} // namespace

TEST_F(FlickCharmTest, EnablingTakesTheViewportAndHidesTheScrollBars)
{
    ASSERT_TRUE(record);
    EXPECT_EQ(record->widget, &list);
    EXPECT_EQ(record->state, FlickData::Idle);
    EXPECT_EQ(list.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(list.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(FlickCharmTest, ClickIsRepostedAndSelects)
{
    const QRect item = list.visualItemRect(list.item(2));
    const QPoint at = item.center();
    // Through the real event path, so the viewport sees what the charm lets through.
    QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(list.selectedItems().isEmpty()) << "the press itself must not reach the list";
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(list.selectedItems().isEmpty());
    // The charm swallowed both real events and queued a click; only this pass of the event loop
    // delivers it. The record's ignored events are used up on the way, so the filter does not take
    // the click again.
    QCoreApplication::processEvents();
    ASSERT_EQ(list.selectedItems().size(), 1);
    EXPECT_EQ(list.selectedItems().first(), list.item(2));
    EXPECT_TRUE(record->ignoredEvents.isEmpty());
    EXPECT_EQ(record->state, FlickData::Idle);
}

TEST_F(FlickCharmTest, FourPixelsEitherWayMakeADragAndNoClick)
{
    list.verticalScrollBar()->setValue(200);
    struct Case {
        QPoint step;
        int state; // after the move
    };
    // The threshold holds for each axis by itself: (-3, -3) stays a click although its steps add
    // up to 6, while 4 px on one axis is a drag.
    const Case cases[] = {{{0, 3}, FlickData::Idle},     {{0, 4}, FlickData::Dragging},
                          {{0, -4}, FlickData::Dragging}, {{-4, 0}, FlickData::Dragging},
                          {{4, 0}, FlickData::Dragging},  {{-3, -3}, FlickData::Idle}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step.x() << ", " << c.step.y());
        // A drag in the previous case may have left the record coasting with a speed, which would
        // change how the next press is treated.
        record->state = FlickData::Idle;
        record->speed = QPoint();
        record->speedValid = false;
        const QPoint start(100, 150);
        EXPECT_TRUE(press(start));
        EXPECT_TRUE(move(start + c.step));
        EXPECT_EQ(record->state, c.state);
        EXPECT_TRUE(release(start + c.step));
        // A drag ends in a coast or at rest, never as a click on the item pressed.
        EXPECT_EQ(record->ignoredEvents.isEmpty(), c.state != FlickData::Idle);
        QCoreApplication::processEvents();
        record->ignoredEvents.clear();
        list.clearSelection();
    }
}

TEST_F(FlickCharmTest, DragScrollsWithThePointerThenCoastsAndSlowsDown)
{
    list.verticalScrollBar()->setValue(300);
    press({100, 200});
    time.now += 10;
    // The first speed sample only starts the clock, so a second move is needed before there is a
    // speed.
    move({100, 190});
    time.now += 10;
    move({100, 180}); // 10 px in 10 ms: -1000 px/s
    EXPECT_EQ(record->state, FlickData::Dragging);
    EXPECT_EQ(scrollValue(), 320);
    EXPECT_EQ(record->speed, QPoint(0, -1000));
    release({100, 180});
    EXPECT_EQ(record->state, FlickData::Coasting);
    EXPECT_TRUE(charm.tickerActive());

    time.now += 15;
    charm.tick();
    EXPECT_EQ(scrollValue(), 335); // 1000 px/s for 15 ms
    // Each tick scrolls at the old speed, then takes off 1 px/s per elapsed millisecond: 1000 - 15
    // = 985, then 970.
    EXPECT_EQ(record->speed, QPoint(0, -985));
    time.now += 15;
    charm.tick();
    EXPECT_EQ(scrollValue(), 350); // 985 x 0.015 = 14.775, to the nearest pixel
    EXPECT_EQ(record->speed, QPoint(0, -970));
}

TEST_F(FlickCharmTest, CoastingStopsAtTheListEnd)
{
    const int end = list.verticalScrollBar()->maximum();
    // The 30 px drag leaves 170 px to the end. Ticks of 30, 30, 30, 29 and 29 px cover 148, the
    // sixth reaches the end and the seventh cannot move.
    list.verticalScrollBar()->setValue(end - 200);
    press({100, 200});
    time.now += 10;
    move({100, 190});
    time.now += 10;
    move({100, 170}); // -2000 px/s
    release({100, 170});
    ASSERT_EQ(record->state, FlickData::Coasting);
    int ticks = 0;
    // The tick cap keeps a coast that never ends from hanging the test; friction alone would need
    // over 130 ticks from 2000 px/s.
    while (record->state == FlickData::Coasting && ticks < 100) {
        time.now += 15;
        charm.tick();
        ++ticks;
    }
    EXPECT_EQ(scrollValue(), end);
    EXPECT_EQ(record->state, FlickData::Idle);
    EXPECT_LT(ticks, 9) << "the edge ends the motion on the first tick that cannot move";
    EXPECT_FALSE(charm.tickerActive());
}

TEST_F(FlickCharmTest, SpeedSamplesAreFilteredBlendedAndLimited)
{
    struct Case {
        const char* what;
        int state;
        QPoint speed;   // before
        QPoint move;    // px in 1000 ms (x 1000 / ms)
        qint64 ms;
        QPoint expected;
    };
    // Dragging blends: 2 px in 10 ms is 200 px/s, and 200 x 3/4 + 100 / 4 = 175. Holding adds a
    // quarter of the new speed instead: 1000 + 1000 / 4 = 1250. The integer rate divides first:
    // 1000 / 3 = 333, times 5 px gives 1665, not 1666.
    const Case cases[] = {
        {"3 px/s counts 0", FlickData::Dragging, {0, 0}, {3, -3}, 1000, {0, 0}},
        {"4 px/s counts", FlickData::Dragging, {0, 0}, {4, -4}, 1000, {4, -4}},
        {"first sample unlimited", FlickData::Dragging, {0, 0}, {60, 0}, 10, {6000, 0}},
        {"blend 3/4 new + 1/4 old", FlickData::Dragging, {100, -100}, {2, -2}, 10, {175, -175}},
        {"blend limited to 2500", FlickData::Dragging, {2000, 0}, {40, 0}, 10, {2500, 0}},
        {"holding accumulates", FlickData::Holding, {1000, 0}, {10, 0}, 10, {1250, 0}},
        {"holding limited to 4000", FlickData::Holding, {3900, 0}, {10, 0}, 10, {4000, 0}},
        {"holding against the motion stops", FlickData::Holding, {1000, 100}, {-10, -1}, 10, {0, 0}},
        {"integer rate", FlickData::Dragging, {0, 0}, {0, 5}, 3, {0, 1665}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A bare record with no widget is enough, since the speed update needs only positions and
        // the stepped clock.
        FlickData d;
        d.state = c.state;
        d.speed = c.speed;
        d.updateSpeed({0, 0}); // first sample: only starts the clock
        EXPECT_EQ(d.speed, c.speed);
        time.now += c.ms;
        d.updateSpeed(c.move);
        EXPECT_EQ(d.speed, c.expected);
        EXPECT_EQ(d.lastPos, c.move);
    }
}

TEST_F(FlickCharmTest, HoldingStillTurnsIntoADrag)
{
    // Coasting is set by hand, so the press catches a moving list and must lead to holding rather
    // than to a possible click.
    record->state = FlickData::Coasting;
    record->speed = QPoint(0, -800);
    EXPECT_TRUE(press({100, 100}));
    EXPECT_EQ(record->state, FlickData::Holding);
    EXPECT_TRUE(record->pressedWhileCoasting);
    // With no move for 41 ms the tick gives up the held speed, so the list stays under the pointer
    // instead of resuming its coast.
    time.now += 41;
    charm.tick();
    EXPECT_EQ(record->state, FlickData::Dragging);
    EXPECT_EQ(record->speed, QPoint(0, 0));
}

TEST_F(FlickCharmTest, RightButtonShiftAndPlainMovesPassThrough)
{
    struct Case {
        const char* what;
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"right drag", QEvent::MouseMove, Qt::NoButton, Qt::RightButton, Qt::NoModifier},
        {"left and right drag", QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier},
        {"hover", QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier},
        {"shift press", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier},
        {"control drag", QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // False means the filter leaves the event to the widget; the unchanged idle state shows
        // that it did not start tracking a drag either.
        EXPECT_FALSE(send(c.type, {50, 50}, c.button, c.buttons, c.modifiers));
        EXPECT_EQ(record->state, FlickData::Idle);
    }
    // Not a widget, or a widget without a record.
    QObject plain;
    QMouseEvent event(QEvent::MouseButtonPress, {1, 1}, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(charm.eventFilter(&plain, &event));
    QLabel other;
    EXPECT_FALSE(charm.eventFilter(&other, &event));
}

TEST_F(FlickCharmTest, EnableOnALabelWarnsTwiceAndAttachesNothing)
{
    QLabel label("not scrollable");
    warnings.clear();
    QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    charm.enableOn(&label);
    // The old handler is restored before the checks, because a failing ASSERT returns at once and
    // would leave this one installed for later tests.
    qInstallMessageHandler(previous);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].contains("FlickCharm only works on QAbstractScrollArea (and derived classes)"));
    EXPECT_TRUE(warnings[1].contains("or QWebView (and derived classes)"));
    EXPECT_FALSE(charm.data(&label));
}
