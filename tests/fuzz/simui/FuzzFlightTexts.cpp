// One text from outside (a peer's chat or nick, a kill-file line, a name in a shared file)
// through every way the flight screen measures and draws text, with the build's fonts on a
// real context: the chat window wraps and draws it with it as the sender too, the HUD shows
// it as a message, a pilot's name, a competition id and a target, an aircraft's label takes
// it as every name, the registration texture paints it and a text window wraps it.
#include "aircraft/VntAircraft.h"
#include "aircraft/VntAircraftLabel.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "engine/GngFont.h"
#include "engine/GngGroup.h"
#include "engine/GngScene.h"
#include "engine/GngState.h"
#include "engine/GngStateManager.h"
#include "engine/GngTextTexture.h"
#include "navdata/VntOptions.h"
#include "sim/VntFlightModule.h"
#include "sim/VntFlightServices.h"
#include "simui/hud/VntHud.h"
#include "simui/widgets/VntTextWindow.h"
#include "simui/widgets/VntWidget.h"
#include "simui/windows/VntChatWindow.h"
#include "support/GlTestContext.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Screen
{
    Screen()
    {
        if (!gl.valid())
            abort();
        manager.makeCurrent();
        Btk::dataDir = std::string(VT_BINARY_DIR) + "/data";
        if (!VntWidget::initStyle(12, 1.0))
            abort();
        VntOptions options;
        options.screen_width = gl.width();
        options.screen_height = gl.height();
        if (!hud.loadFonts(options))
            abort();
        hud.setSize(gl.width(), gl.height());
        // The fonts an aircraft's label and registration take.
        labelFont = GngFont::getFont(Btk::dataDir + "/fonts/LiberationSans-Regular.ttf", 12, GngFont::Texture);
        registrationFont = GngFont::getFont(Btk::dataDir + "/fonts/reg.ttf", 32, GngFont::Polygon);
        label = new VntAircraftLabel(&scene, labelFont.get());
        fuselage->setState(new GngState());
        flight.resize(gl.width(), gl.height());
        label->applyOptions(options);
    }

    void show(const std::string& text)
    {
        gl.pixelProjection();
        glClear(GL_COLOR_BUFFER_BIT);

        chat->addMessage("<" + text.substr(0, 24) + ">", text);
        chat->open();
        chat->draw();

        BtkRefPtr<VntTextWindow> window = new VntTextWindow(320, 200, 400, 300, text.c_str(), 3);
        window->addText(text.c_str(), 0);
        window->shown = true;
        window->opacity = 1;
        window->draw();

        hud.clearMessages(1000);
        hud.addMessage(text, 5.0, 0);
        VntHudView view;
        view.hasAircraft = true;
        view.pilotName = text;
        view.competitionId = text;
        view.target.kind = VntHudTarget::waypoint;
        view.target.name = text;
        view.debugMode = true;
        view.debugLeft = {text};
        for (int mode : {1, 2}) {
            hud.mode = mode;
            hud.begin();
            hud.drawView(view);
            hud.end();
        }

        glider.pilotName = glider.aircraftType = glider.registration = glider.competitionId = text;
        label->updateText(&glider);
        label->text = text;
        label->dirtyBound();
        label->getBound();
        label->draw(nullptr, GngMatrix());
        label->drawPanel(20, 300, false);

        texture = Vnt::applyTextTexture(&scene, {fuselage}, texture.get(), text.c_str(), 128, 32,
                                        GngVec4f(0, 0, 0, 1), GngVec4f(1, 1, 1, 1), registrationFont.get(), 0);
        glFinish();
    }

    GlTestContext gl{640, 400};
    GngStateManager manager;
    VntFlightServices nullServices;
    VntFlightModule flight{nullptr, &nullServices};
    BtkRefPtr<VntChatWindow> chat = new VntChatWindow(&flight, 320, 100, 400, 150, nullptr, VntWindow::CloseButton);
    VntHud hud;
    VntAircraft glider{"vt-trainer"};
    GngScene scene;
    BtkRefPtr<GngFont> labelFont;
    BtkRefPtr<VntAircraftLabel> label;
    BtkRefPtr<GngGroup> fuselage = new GngGroup(&scene);
    BtkRefPtr<GngFont> registrationFont;
    BtkRefPtr<GngFBOTexture2> texture;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Screen* screen = [] {
        GlTestContext::ensureApplication();
        BtkLogger::instance().open("/dev/null", LOG_FATAL, false);
        return new Screen; // lives until the process ends
    }();
    screen->show(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
