/*
 * Supplies working defaults for the parts the flight screen asks for, and decides whose factories
 * answer. Parts that are used as objects come back as do-nothing implementations, while the menu
 * bar and the optional windows come back as null pointers that callers must test. current()
 * returns the services set by install(), or else one shared fallback, so a layer overrides the
 * virtual factories it can serve and inherits the rest. Installation has to come before the parts
 * are requested, since a switch does not replace parts already made.
 */
#include "sim/VntFlightServices.h"

#include "aircraft/VntAircraftSoundBase.h"
#include "aircraft/VntInstrumentPanelBase.h"
#include "base/BtkFileUtils.h"
#include "sim/VntFlightHud.h"
#include "sim/VntFlightWidget.h"
#include "sim/VntHeadTracker.h"
#include "sim/VntJoystickInput.h"
#include "sim/VntMultiplayerClient.h"
#include "sim/VntPanelDisplay.h"
#include "sim/VntRemoteControlListener.h"
#include "sim/VntSoundEnvironment.h"
#include "sim/VntTaskMarksNode.h"
#include "sim/VntTelemetryOutput.h"
#include "sim/VntTrackingClient.h"


namespace {
// Borrowed, not owned: the installer keeps the object alive until another install() call replaces
// it.
VntFlightServices* installed = nullptr;
} // namespace

bool VntNullHelpWindow::loadFile(const std::string& path)
{
    return Btk::readFile(path, text);
}

VntFlightServices::~VntFlightServices() = default;

std::unique_ptr<VntFlightHud> VntFlightServices::createHud()
{
    return std::make_unique<VntNullFlightHud>();
}

std::unique_ptr<VntPanelDisplay> VntFlightServices::createPanelDisplay()
{
    return std::make_unique<VntNullPanelDisplay>();
}

std::unique_ptr<VntJoystickInput> VntFlightServices::createJoystick()
{
    return std::make_unique<VntNullJoystickInput>();
}

// The port is ignored, as the null tracker opens no stream and its init() returns false.
std::unique_ptr<VntHeadTracker> VntFlightServices::createHeadTracker(int)
{
    return std::make_unique<VntNullHeadTracker>();
}

std::unique_ptr<VntSoundEnvironment> VntFlightServices::createSoundEnvironment()
{
    return std::make_unique<VntNullSoundEnvironment>();
}

std::unique_ptr<VntTelemetryOutput> VntFlightServices::createTelemetryOutput()
{
    return std::make_unique<VntNullTelemetryOutput>();
}

std::unique_ptr<VntRemoteControlListener> VntFlightServices::createRemoteControl()
{
    return std::make_unique<VntNullRemoteControl>();
}

std::unique_ptr<VntMultiplayerClient> VntFlightServices::createClient()
{
    return std::make_unique<VntNullMultiplayerClient>();
}

std::unique_ptr<VntMultiplayerSession> VntFlightServices::createMultiplayerSession(VntFlightModule&)
{
    return std::make_unique<VntNullMultiplayerSession>();
}

std::unique_ptr<VntTrackingClient> VntFlightServices::createTrackingClient()
{
    return std::make_unique<VntNullTrackingClient>();
}

// Drops the flight screen and goes through the virtual createChatWindow(), so a subclass that
// overrides only that one gets its own window here too.
BtkRefPtr<VntChatWindowBase> VntFlightServices::createFlightChatWindow(VntFlightModule*, double x, double y,
                                                                       double width, double height)
{
    return createChatWindow(x, y, width, height);
}

BtkRefPtr<VntChatWindowBase> VntFlightServices::createChatWindow(double x, double y, double, double)
{
    // The window starts hidden, and only its home is kept; the width and height go unused because
    // the null window draws nothing.
    BtkRefPtr<VntChatWindowBase> window(new VntNullChatWindow);
    window->setHome(x, y);
    return window;
}

BtkRefPtr<VntHelpWindowBase> VntFlightServices::createHelpWindow(double x, double y, double, double)
{
    BtkRefPtr<VntHelpWindowBase> window(new VntNullHelpWindow);
    window->setHome(x, y);
    return window;
}

BtkRefPtr<VntFlightWidget> VntFlightServices::createMenuBar(VntFlightModule*)
{
    return {};
}

// The empty pointer is an ordinary answer: openResultsMenu() turns it into false and adds no
// window.
BtkRefPtr<VntFlightWidget> VntFlightServices::createResultsMenu(VntFlightModule*, int)
{
    return {};
}

BtkRefPtr<VntFlightWidget> VntFlightServices::createStandingsPlot(VntFlightModule*, int)
{
    return {};
}

BtkRefPtr<VntFlightWidget> VntFlightServices::createWaypointMenu(VntFlightModule*, bool, int)
{
    return {};
}

BtkRefPtr<VntFlightWidget> VntFlightServices::createFrqDialog(VntFlightModule*, int)
{
    return {};
}

BtkRefPtr<VntTaskMarksNode> VntFlightServices::createTaskMarks(GngScene* scene)
{
    return BtkRefPtr<VntTaskMarksNode>(new VntNullTaskMarks(scene));
}

BtkRefPtr<VntFlightWidget> VntFlightServices::createWindow(VntFlightModule*, VntFlightWindowKind, int)
{
    return BtkRefPtr<VntFlightWidget>();
}

BtkRefPtr<VntInstrumentPanelBase> VntFlightServices::createInstrumentPanel(GngScene* loaderScene)
{
    return BtkRefPtr<VntInstrumentPanelBase>(new VntNullInstrumentPanel(loaderScene));
}

// Makes a new object on each call and keeps no pointer to it, so its lifetime is up to the caller.
VntAircraftSoundBase* VntFlightServices::createAircraftSound()
{
    return new VntNullAircraftSound;
}

VntFlightServices& VntFlightServices::current()
{
    // Built on the first call and kept until the program exits, so the returned reference stays
    // valid. A reference taken before install() still names the earlier services; call current()
    // again after a switch.
    static VntFlightServices nullServices;
    return installed ? *installed : nullServices;
}

void VntFlightServices::install(VntFlightServices* services)
{
    installed = services;
}
