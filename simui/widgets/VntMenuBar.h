// An auto-hiding strip along the top edge of a screen with one button per popup menu; it
// shows while the mouse is near the top edge or over a button or open popup (or while the
// screen holds it up) and fades out over 0.5 s otherwise. Keys never reach its popups.
#pragma once

#include "base/BtkTimer.h"
#include "simui/widgets/VntMenuBarScreen.h"
#include "simui/widgets/VntPopupMenu.h"
#include "simui/widgets/VntPushButton.h"

class VntMenuBar : public VntWidget
{
public:
    class MenuButton : public VntPushButton
    {
    public:
        MenuButton(VntMenuBar* bar, const char* name, VntPopupMenu* popup);
        bool draw() override;
        // Closes the other open popups and opens or closes its own under the button.
        void clicked(float x, float y, int buttons) override;

        BtkRefPtr<VntPopupMenu> popup;
        VntMenuBar* menuBar = nullptr;
    };

    explicit VntMenuBar(VntMenuBarScreen* screen);

    void addMenu(const char* name, VntPopupMenu* popup);
    bool keyPress(float x, float y, int code, const std::string& text) override;
    bool mouseMove(float x, float y) override;
    bool draw() override;

    VntMenuBarScreen* screen = nullptr;
    double fadeTime = 0.5; // s for a full fade
    BtkTimer animationTimer;
    int nextButtonPosition = 0; // pixels

private:
    float screenHeight() const { return screen ? float(screen->screenHeight()) : 0.0f; }
    friend class MenuButton;
};
