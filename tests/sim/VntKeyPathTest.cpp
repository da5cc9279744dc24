// Every key combination the demo bindings name, pressed on the simulator window through the
// X server as a keyboard delivers it, reaches the current screen as the code that binds its
// command.
#include "XKeySender.h"
#include "DemoBindings.h"

#include "base/BtkApplicationPaths.h"
#include "sim/VntApplication.h"
#include "sim/VntKeyboardMap.h"
#include "sim/VntScreen.h"
#include "sim/VntSimGlobals.h"
#include "support/GlTestContext.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

// After gtest: X.h defines None, a name gtest's headers use.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {

// Stands in for a flight screen and records the codes that reach it, in order, so a press
// delivered twice shows as two entries.
class KeyScreen : public VntScreen
{
public:
    using VntScreen::VntScreen;
    void activate() override {}
    void render() override {}
    bool keyPress(int, int, int code, const QString&) override
    {
        codes.push_back(code);
        return true;
    }
    std::vector<int> codes;
};

struct XKey
{
    // 0 means no key was found for the code; the test stops on it before sending anything.
    unsigned long keysym = 0;
    unsigned int state = 0;
};

// The key and modifiers that give a binding's code.
XKey keyOfCode(int code)
{
    XKey key;
    // The offsets come off from the largest down. 1011101 loses Ctrl and leaves 11101, is too
    // small for Alt, then loses Shift and leaves 1101, the Up key. In the other order 1000097
    // would pass for a Shift code.
    if (code >= 1000000) {
        key.state |= ControlMask;
        code -= 1000000;
    }
    if (code >= 100000) {
        key.state |= Mod1Mask;
        code -= 100000;
    }
    if (code >= 10000) {
        key.state |= ShiftMask;
        code -= 10000;
    }
    struct Named
    {
        int code;
        unsigned long keysym;
    };
    static const Named named[] = {{8, XK_BackSpace}, {9, XK_Tab},      {13, XK_Return},  {27, XK_Escape},
                                  {32, XK_space},    {127, XK_Delete}, {1100, XK_Left},  {1101, XK_Up},
                                  {1102, XK_Right},  {1103, XK_Down},  {1104, XK_Prior}, {1105, XK_Next},
                                  {1106, XK_Home},   {1107, XK_End},   {1108, XK_Insert}};
    for (const Named& n : named)
        if (n.code == code)
            key.keysym = n.keysym;
    // The function key keysyms follow each other, so 1004 gives XK_F1 + 3, which is F4.
    if (code >= 1001 && code <= 1012)
        key.keysym = XK_F1 + (code - 1001);
    // A capital is typed as the small letter's key with Shift held: 65 becomes the keysym of a
    // plus ShiftMask.
    if (code >= 'A' && code <= 'Z') {
        key.keysym = code - 'A' + 'a';
        key.state |= ShiftMask;
    } else if (code > 32 && code < 127) {
        key.keysym = code; // Latin-1 keysyms are their characters
    }
    return key;
}

TEST(KeyPath, EveryDemoBindingPressedOnTheWindowReachesTheScreenAsItsCode)
{
    GlTestContext::ensureApplication();
    XKeySender keys;
    // Without a display no key can be sent, so the test is skipped and does not fail.
    if (!keys.connected())
        GTEST_SKIP() << "no X display";
    VntKeyboardMap bindings;
    ASSERT_TRUE(readDemoBindings(bindings));

    VntApplication app;
    app.modulesInitialised = true; // a window for its keys only: no flight behind it
    KeyScreen screen(&app);
    currentScreen = &screen;
    app.resize(320, 240);
    app.show();
    // The window has to be on the screen before keys are sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
    keys.setWindow(app.winId());
    int pressed = 0;
    for (int i = 0; i < VntKeyboardMap::commandCount; ++i) {
        const auto command = VntKeyboardMap::Command(i);
        const int code = bindings.key(command);
        if (code == -1)
            continue;
        SCOPED_TRACE(std::string(VntKeyboardMap::commandName(command)) + " = " + std::to_string(code));
        const XKey key = keyOfCode(code);
        ASSERT_NE(key.keysym, 0u);
        // Emptied for each binding, so the size check below counts this press alone.
        screen.codes.clear();
        ASSERT_TRUE(keys.sendKeysym(key.keysym, key.state, true));
        // The release keeps the key from staying down into the next binding. It should add no
        // code, as exactly one entry is expected.
        ASSERT_TRUE(keys.sendKeysym(key.keysym, key.state, false));
        QElapsedTimer waited;
        waited.start();
        // The X server delivers events in its own time, so the loop handles events until a code
        // arrives or 5 s have passed.
        while (screen.codes.empty() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(screen.codes.size(), 1u);
        EXPECT_EQ(screen.codes[0], code);
        ++pressed;
    }
    // The global must not keep pointing to a local screen that is about to go.
    currentScreen = nullptr;
    // Keeps the test from passing on a bindings file that leaves most commands unbound.
    EXPECT_GT(pressed, 90);
}

} // namespace
