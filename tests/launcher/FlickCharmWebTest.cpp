// Kinetic scrolling on a web view: the page scrolls in the web engine's own process, so
// the charm's moves go through scripts and read the position back.
#include "LauncherTestSupport.h"

#include "launcher/app/FlickCharm.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class SteppedTime : public FlickTimeSource
{
public:
    SteppedTime() { FlickCharm::setTimeSource(this); }
    ~SteppedTime() override { FlickCharm::setTimeSource(nullptr); }
    qint64 nowMs() override { return now; }
    qint64 now = 1000;
};

QApplication& webApplication()
{
    // The engine wants shared GL contexts before the application exists; as root (CI) its
    // sandbox cannot start, and there is no GPU under Xvfb.
    if (!QCoreApplication::instance()) {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    }
    return launcherApplication();
}

class FlickCharmWebTest : public testing::Test
{
protected:
    FlickCharmWebTest()
    {
        view.resize(300, 300);
        QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
        view.setHtml("<html><body style='margin:0'><div style='width:2000px;height:5000px;"
                     "background:linear-gradient(#fff,#036)'></div></body></html>");
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        EXPECT_TRUE(loaded.wait(20000)) << "the page never loaded";
        charm.enableOn(&view);
        record = charm.data(&view);
    }
    bool send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, pos, button, buttons, Qt::NoModifier);
        return charm.eventFilter(&view, &event);
    }
    // The view's own copy of the position follows the page's reports: wait for it.
    QPointF settledPosition(QPointF expected)
    {
        for (int i = 0; i < 100 && view.page()->scrollPosition() != expected; ++i)
            QTest::qWait(20);
        return view.page()->scrollPosition();
    }

    QApplication& app = webApplication();
    SteppedTime time;
    QWebEngineView view;
    FlickCharm charm;
    FlickData* record = nullptr;
};

} // namespace

TEST_F(FlickCharmWebTest, DragScrollsThePageWithThePointerThenCoasts)
{
    ASSERT_TRUE(record) << "a web view takes its own mouse events";
    EXPECT_EQ(record->widget, &view);

    EXPECT_TRUE(send(QEvent::MouseButtonPress, {150, 250}, Qt::LeftButton, Qt::LeftButton));
    time.now += 10;
    send(QEvent::MouseMove, {140, 200}, Qt::NoButton, Qt::LeftButton);
    time.now += 10;
    send(QEvent::MouseMove, {130, 150}, Qt::NoButton, Qt::LeftButton); // 50 px in 10 ms
    EXPECT_EQ(record->state, FlickData::Dragging);
    // Content follows the pointer: up and left moves the page down and right.
    EXPECT_EQ(settledPosition({20, 100}), QPointF(20, 100));
    EXPECT_EQ(record->speed, QPoint(-1000, -5000)); // the first sample is taken as it is

    send(QEvent::MouseButtonRelease, {130, 150}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(record->state, FlickData::Coasting);
    time.now += 20;
    charm.tick(); // 1000 and 5000 px/s for 20 ms
    EXPECT_EQ(record->state, FlickData::Coasting);
    EXPECT_EQ(record->speed, QPoint(-980, -4980));
    EXPECT_EQ(settledPosition({40, 200}), QPointF(40, 200));
}

TEST_F(FlickCharmWebTest, CoastStopsAtTheTopOfThePage)
{
    ASSERT_TRUE(record);
    send(QEvent::MouseButtonPress, {150, 100}, Qt::LeftButton, Qt::LeftButton);
    time.now += 10;
    send(QEvent::MouseMove, {150, 110}, Qt::NoButton, Qt::LeftButton);
    time.now += 10;
    send(QEvent::MouseMove, {150, 120}, Qt::NoButton, Qt::LeftButton); // downwards, at the top
    send(QEvent::MouseButtonRelease, {150, 120}, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(record->state, FlickData::Coasting);
    // Speed alone would carry it for 66 ticks; a page that cannot move ends it at once
    // (one or two more when the engine is too slow to answer in time).
    int ticks = 0;
    while (record->state == FlickData::Coasting && ticks < 100) {
        time.now += 15;
        charm.tick();
        ++ticks;
    }
    EXPECT_EQ(record->state, FlickData::Idle);
    EXPECT_LT(ticks, 10) << "a page that cannot move ends the coast";
    EXPECT_FALSE(charm.tickerActive());
    EXPECT_EQ(view.page()->scrollPosition(), QPointF(0, 0));
}
