// Key presses sent from outside a program to its top-level window on the X display, as the
// window system would deliver them (synthetic events through XSendEvent).
#pragma once

#include <string>

class XKeySender
{
public:
    XKeySender();
    ~XKeySender();
    XKeySender(const XKeySender&) = delete;
    XKeySender& operator=(const XKeySender&) = delete;

    bool connected() const { return display_ != nullptr; }
    // The window of the process (its _NET_WM_PID) whose name is the title; false when none.
    bool findWindow(const std::string& title, long pid);
    // Press and release of the key named as X names it ("Escape", "y").
    bool sendKey(const char* keysymName);
    // Sends to this window from now on.
    void setWindow(unsigned long window) { window_ = window; }
    // One press or release of the key that carries the keysym, with the modifier state
    // (ShiftMask, ControlMask, Mod1Mask); Shift is added where the layout puts the keysym
    // on the key's shifted level. False when no key carries it.
    bool sendKeysym(unsigned long keysym, unsigned int state, bool press);

private:
    struct _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
};
