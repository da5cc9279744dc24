/*
 * Clicks the map bar's buttons through QTest and compares the signals that come out, by kind and
 * by order. A Recorder connected to the bar turns the signals into short texts, and the tests
 * collect these with take() after a click or a pair of clicks. The buttons are found by their
 * object names, so renaming them in the bar breaks the lookup here. An application object must
 * exist before the bar is built.
 */
#include "LauncherTestSupport.h"

#include "launcher/setup/MapMenuBar.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Every signal of the bar in the order it came.
struct Recorder
{
    // The lambdas hold this Recorder's address, so it must stay where it was built and may not be
    // copied or moved while the bar can still emit.
    explicit Recorder(MapMenuBar& bar)
    {
        QObject::connect(&bar, &MapMenuBar::airportButtonChecked,
                         [this](bool on) { events.push_back(on ? "airport on" : "airport off"); });
        QObject::connect(&bar, &MapMenuBar::taskButtonChecked,
                         [this](bool on) { events.push_back(on ? "task on" : "task off"); });
        QObject::connect(&bar, &MapMenuBar::zoomIn, [this] { events.push_back("zoom in"); });
        QObject::connect(&bar, &MapMenuBar::zoomOut, [this] { events.push_back("zoom out"); });
    }
    // Leaves an empty list behind, so the next check sees just the signals that came after this
    // call.
    std::vector<std::string> take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST(MapMenuBar, AtMostOneToggleIsCheckedAndTheUncheckComesFirst)
{
    launcherApplication();
    MapMenuBar bar;
    bar.show();
    auto* airfield = bar.findChild<QPushButton*>("apt_button_");
    auto* task = bar.findChild<QPushButton*>("task_button_");
    ASSERT_TRUE(airfield && task);
    EXPECT_EQ(airfield->text(), "Airfield");
    EXPECT_EQ(task->text(), "Task");
    Recorder recorder(bar);

    QTest::mouseClick(airfield, Qt::LeftButton);
    EXPECT_EQ(recorder.take(), Events({"airport on"}));
    // Airfield is still on here, so this one click gives two signals, and the "off" must come
    // before the "on".
    QTest::mouseClick(task, Qt::LeftButton);
    EXPECT_EQ(recorder.take(), Events({"airport off", "task on"}));
    EXPECT_FALSE(airfield->isChecked());
    EXPECT_TRUE(task->isChecked());
    QTest::mouseClick(airfield, Qt::LeftButton);
    EXPECT_EQ(recorder.take(), Events({"task off", "airport on"}));
    // A click on the checked button unchecks it and checks nothing else: the bar may have no
    // toggle on at all.
    QTest::mouseClick(airfield, Qt::LeftButton);
    EXPECT_EQ(recorder.take(), Events({"airport off"}));
    EXPECT_FALSE(task->isChecked());
    // From program code as well, since the slots follow toggled().
    task->setChecked(true);
    EXPECT_EQ(recorder.take(), Events({"task on"}));
}

TEST(MapMenuBar, ZoomButtonsEmitTheirSignals)
{
    launcherApplication();
    MapMenuBar bar;
    bar.show();
    Recorder recorder(bar);
    QTest::mouseClick(bar.findChild<QToolButton*>("zoom_in_button_"), Qt::LeftButton);
    QTest::mouseClick(bar.findChild<QToolButton*>("zoom_out_button_"), Qt::LeftButton);
    EXPECT_EQ(recorder.take(), Events({"zoom in", "zoom out"}));
}

} // namespace
