// The flight screen's windows as vtsim has them: the program's own services over the demo
// data and keys, in the program shell with real key events, and a flight screen whose
// scenery and aircraft steps are left out. The help window shown at start-up takes the
// first Esc, the quit prompt the next; each window key opens the interface's window.
#include "../sim/SimTestApplication.h"
#include "../sim/SimTestSupport.h"

#include "aircraft/VntAircraft.h"
#include "navdata/VntTask.h"
#include "net/services/VntProgramServices.h"
#include "sim/VntSimGlobals.h"
#include "sim/VntSimulatorMain.h"
#include "simui/windows/VntFlightWindows.h"
#include "simui/windows/VntFrqDialog.h"
#include "simui/windows/VntWaypointMenu.h"

#include <QApplication>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// One stage of a run: called between frames until it answers true.
using Stage = std::function<bool(VntFlightModule&)>;

bool isRootWidget(const VntFlightModule& flight, const VntFlightWidget* widget)
{
    return std::any_of(flight.rootWidgets.begin(), flight.rootWidgets.end(),
                       [widget](const BtkRefPtr<VntFlightWidget>& root) { return root.get() == widget; });
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(theApplication, key, modifiers);
}

// The toolkit widget behind the last root widget, when it is of the class.
template <class Widget>
Widget* lastRootWidgetAs(const VntFlightModule& flight)
{
    if (flight.rootWidgets.empty())
        return nullptr;
    auto* window = dynamic_cast<VntFlightWindow*>(flight.rootWidgets.back().get());
    return window ? dynamic_cast<Widget*>(window->widget.get()) : nullptr;
}

class ProgramWindows : public testing::Test
{
protected:
    // A widget application, as the program has: the test's key clicks go through qApp.
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "vtsim";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv); // one per process, kept until it ends
        }
    }
    void SetUp() override
    {
        folders.data = std::string(VT_BINARY_DIR) + "/data"; // the demo keys, help text and fonts
        VntFlightServices::install(&services);
        VntUserInterface::install(&services.userInterface);
    }
    void TearDown() override
    {
        VntUserInterface::install(nullptr);
        VntFlightServices::install(nullptr);
    }
    // Runs the program with the option lines, the stages one after the other between frames;
    // the program ends when a stage ends it, or after the last stage.
    int run(const std::string& options, std::vector<Stage> stages)
    {
        // No sound device and no head-pose port: tests side by side would share them.
        folders.options("fsaa = 0\nenable_sound = false\nuse_trackir = false\n" + options);
        FlightRecord record;
        record.exitAfterRenders = -1;
        size_t next = 0;
        bool posted = false;
        auto step = [&](int render) {
            if (!theApplication || !theApplication->flightModule)
                return;
            if (render > 3000) { // a window fades in 0.5 s: far fewer frames
                timedOut = true;
                theApplication->exitProcess();
                return;
            }
            while (next < stages.size() && stages[next](*theApplication->flightModule))
                if (++next == stages.size() || !theApplication)
                    break;
            if (next == stages.size() && theApplication)
                theApplication->exitProcess();
        };
        record.onRender = [&](int render) {
            if (posted)
                return;
            posted = true;
            // Keys come between frames, not inside a paint; one call is pending at a time, so
            // none is left over once a stage has ended the program.
            QTimer::singleShot(0, [&, render] {
                step(render);
                posted = false;
            });
        };
        CommandLine line(folders, {});
        return runSimulator(line.argc(), line.argv(),
                            [&record] { return std::make_unique<RecordingApplication>(record); });
    }
    bool endedByTheQuitPrompt() const
    {
        // No aircraft step ran, so no flight was recorded: the launcher gets nothing to analyse.
        return !capture.launches.empty() && capture.launches[0].program == Btk::programDir + "/vt_gui" &&
               capture.launches[0].arguments == folders.passedOn("");
    }

    SimFolders folders;
    ShellCapture capture;
    VntProgramServices services;
    bool timedOut = false;
};

TEST_F(ProgramWindows, HelpShownAtStartTakesTheFirstEscAndTheQuitPromptTheNext)
{
    bool helpAtStart = false, realHelp = false, promptAfterFirst = true, closing = false;
    bool promptAfterSecond = false;
    const int code = run("show_help_on_startup = true\n",
                         {[&](VntFlightModule& flight) {
                              VntHelpWindowBase* help = flight.helpWindow.get();
                              helpAtStart = help && help->isShown() && isRootWidget(flight, help);
                              auto* window = dynamic_cast<VntFlightHelpWindow*>(help);
                              realHelp = window && window->help->title == "Ventora Help";
                              press(Qt::Key_Escape);
                              promptAfterFirst = flight.quitPromptShown;
                              closing = window && window->help->fadeRate < 0;
                              return true;
                          },
                          // Shown until its fade ends, then the flight screen drops it.
                          [](VntFlightModule& flight) { return !isRootWidget(flight, flight.helpWindow.get()); },
                          [&](VntFlightModule& flight) {
                              press(Qt::Key_Escape);
                              promptAfterSecond = flight.quitPromptShown;
                              press(Qt::Key_Y); // ends the flight and the program
                              return true;
                          }});
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(helpAtStart) << "shown and a root widget from the first frame";
    EXPECT_TRUE(realHelp) << "the interface's help window, not the null one";
    EXPECT_FALSE(promptAfterFirst) << "the first Esc is the help window's";
    EXPECT_TRUE(closing);
    EXPECT_TRUE(promptAfterSecond);
    EXPECT_TRUE(endedByTheQuitPrompt()) << "y on the prompt ends the flight and starts the launcher";
}

TEST_F(ProgramWindows, WithoutTheStartOptionHelpOpensOnlyOnTheHelpKey)
{
    bool helpAtStart = true, rootsAtStart = true, promptOnEsc = false, promptAfterN = true, helpOnKey = false;
    const int code = run("show_help_on_startup = false\n", {[&](VntFlightModule& flight) {
                             if (!flight.helpWindow)
                                 return true;
                             helpAtStart = flight.helpWindow->isShown();
                             // The menu bar is the one root widget of a start without help.
                             rootsAtStart = flight.rootWidgets.size() != 1 ||
                                            flight.rootWidgets.front() != flight.menuBarWidget;
                             press(Qt::Key_Escape);
                             promptOnEsc = flight.quitPromptShown;
                             press(Qt::Key_N); // closes the prompt
                             promptAfterN = flight.quitPromptShown;
                             press(Qt::Key_F1);
                             helpOnKey = flight.helpWindow->isShown() && isRootWidget(flight, flight.helpWindow.get());
                             return true;
                         }});
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(helpAtStart);
    EXPECT_FALSE(rootsAtStart);
    EXPECT_TRUE(promptOnEsc) << "with no help shown the first Esc asks to quit";
    EXPECT_FALSE(promptAfterN);
    EXPECT_TRUE(helpOnKey) << "F1 shows the help window and makes it a root widget";
}

struct WindowKey
{
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::function<bool(const VntFlightModule&)> opened; // the window the key appended
};

TEST_F(ProgramWindows, EachWindowKeyOpensTheInterfacesWindow)
{
    VntAircraft viewed("vt-trainer"); // the task-progress plot wants a view aircraft with a task
    viewed.task = new VntTask;        // the aircraft deletes it
    const WindowKey keys[] = {
        {"F2 standings", Qt::Key_F2, Qt::NoModifier,
         [](const VntFlightModule& f) {
             return !f.rootWidgets.empty() && dynamic_cast<VntFlightResultsMenu*>(f.rootWidgets.back().get());
         }},
        {"F3 task progress", Qt::Key_F3, Qt::NoModifier,
         [](const VntFlightModule& f) { return lastRootWidgetAs<VntStandingsPlot>(f) != nullptr; }},
        {"n waypoints by distance", Qt::Key_N, Qt::NoModifier,
         [](const VntFlightModule& f) {
             VntWaypointMenu* menu = lastRootWidgetAs<VntWaypointMenu>(f);
             return menu && menu->title == "Navigate To: (sorted by distance)";
         }},
        {"N waypoints by name", Qt::Key_N, Qt::ShiftModifier,
         [](const VntFlightModule& f) {
             VntWaypointMenu* menu = lastRootWidgetAs<VntWaypointMenu>(f);
             return menu && menu->title == "Navigate To: (sorted alphabetically)";
         }},
        {"a aircraft", Qt::Key_A, Qt::NoModifier,
         [](const VntFlightModule& f) {
             VntPopupMenu* menu = lastRootWidgetAs<VntPopupMenu>(f);
             return menu && menu->title == "Select Aircraft";
         }},
        {"F4 radio frequency", Qt::Key_F4, Qt::NoModifier,
         [](const VntFlightModule& f) {
             VntFrqDialog* dialog = lastRootWidgetAs<VntFrqDialog>(f);
             return dialog && dialog->toggleKey == 1004;
         }},
        {"F1 help", Qt::Key_F1, Qt::NoModifier,
         [](const VntFlightModule& f) {
             return !f.rootWidgets.empty() && dynamic_cast<VntFlightHelpWindow*>(f.rootWidgets.back().get());
         }},
        // Last: the open chat line takes every key after it.
        {"Enter chat", Qt::Key_Return, Qt::NoModifier,
         [](const VntFlightModule& f) {
             return f.chatWindow && f.chatWindow->isShown() && dynamic_cast<VntFlightChatWindow*>(f.chatWindow.get());
         }},
    };
    std::vector<std::string> opened;
    run("show_help_on_startup = false\n", {[&](VntFlightModule& flight) {
            flight.viewAircraft = &viewed;
            for (const WindowKey& k : keys) {
                press(k.key, k.modifiers);
                if (k.opened(flight))
                    opened.push_back(k.what);
                flight.rootWidgets.clear(); // the next key finds the screen as it started
            }
            flight.viewAircraft = nullptr; // before the next frame draws
            return true;
        }});
    std::vector<std::string> all;
    for (const WindowKey& k : keys)
        all.push_back(k.what);
    EXPECT_EQ(opened, all);
}

} // namespace
