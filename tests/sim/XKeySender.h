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

private:
    struct _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
};
