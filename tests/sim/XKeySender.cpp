#include "XKeySender.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

Window findNamed(Display* display, Window window, const std::string& title, int depth)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        bool match = title == name;
        XFree(name);
        if (match)
            return window;
    }
    if (depth == 0)
        return 0;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = findNamed(display, children[i], title, depth - 1);
        if (children)
            XFree(children);
    }
    return found;
}

} // namespace

XKeySender::XKeySender() : display_(XOpenDisplay(nullptr)) {}

XKeySender::~XKeySender()
{
    if (display_)
        XCloseDisplay(display_);
}

bool XKeySender::findWindow(const std::string& title)
{
    if (!display_)
        return false;
    window_ = findNamed(display_, DefaultRootWindow(display_), title, 3);
    return window_ != 0;
}

bool XKeySender::sendKey(const char* keysymName)
{
    if (!display_ || !window_)
        return false;
    KeySym keysym = XStringToKeysym(keysymName);
    KeyCode code = XKeysymToKeycode(display_, keysym);
    if (!code)
        return false;
    XKeyEvent event{};
    event.display = display_;
    event.window = window_;
    event.root = DefaultRootWindow(display_);
    event.subwindow = None;
    event.time = CurrentTime;
    event.same_screen = True;
    event.keycode = code;
    event.state = 0;
    bool sent = true;
    for (int type : {KeyPress, KeyRelease}) {
        event.type = type;
        // No mask and no propagation: the event goes to the client that made the window.
        sent = XSendEvent(display_, window_, False, 0, reinterpret_cast<XEvent*>(&event)) && sent;
    }
    XFlush(display_);
    return sent;
}
