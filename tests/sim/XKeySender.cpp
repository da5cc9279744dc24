/*
 * Finds another process's window by exact title and process id, then sends it synthetic key
 * events. The search walks the window tree down from the root and leaves its result in window_,
 * which the send methods read. A send before findWindow or setWindow has supplied a window returns
 * false, as it does with no display connection.
 */
#include "XKeySender.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>

namespace {

long windowPid(Display* display, Window window)
{
    // With True the atom is only looked up, not created. None means no client has ever interned
    // it, so no window can carry the property.
    Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return -1;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        // Xlib hands back format 32 data as an array of long, even where long has 64 bits, hence
        // the cast to unsigned long.
        if (count == 1 && format == 32)
            pid = long(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

Window findNamed(Display* display, Window window, const std::string& title, long pid, int depth)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        bool match = title == name;
        XFree(name);
        // A window with the right title but another pid does not end the search; its children are
        // still tried.
        if (match && windowPid(display, window) == pid)
            return window;
    }
    if (depth == 0)
        return 0;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = findNamed(display, children[i], title, pid, depth - 1);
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

bool XKeySender::findWindow(const std::string& title, long pid)
{
    if (!display_)
        return false;
    // The root is visited at depth 3, so windows up to three levels below it are tried. A failed
    // search resets window_ to 0.
    window_ = findNamed(display_, DefaultRootWindow(display_), title, pid, 3);
    return window_ != 0;
}

bool XKeySender::sendKeysym(unsigned long keysym, unsigned int state, bool press)
{
    if (!display_ || !window_)
        return false;
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    if (!code)
        return false;
    // On a US layout 'A' sits at level 1 of the key whose level 0 is 'a', so Shift is added.
    if (XkbKeycodeToKeysym(display_, code, 0, 0) != keysym && XkbKeycodeToKeysym(display_, code, 0, 1) == keysym)
        state |= ShiftMask;
    XKeyEvent event{};
    event.display = display_;
    event.window = window_;
    event.root = DefaultRootWindow(display_);
    event.subwindow = None;
    event.time = CurrentTime;
    event.same_screen = True;
    event.keycode = code;
    event.state = state;
    event.type = press ? KeyPress : KeyRelease;
    const bool sent = XSendEvent(display_, window_, False, 0, reinterpret_cast<XEvent*>(&event));
    // Xlib buffers requests, so without the flush the event could wait here unsent.
    XFlush(display_);
    return sent;
}

bool XKeySender::sendKey(const char* keysymName)
{
    const KeySym keysym = XStringToKeysym(keysymName);
    // The release goes out even when the press failed, so the call order matters.
    const bool pressed = sendKeysym(keysym, 0, true);
    return sendKeysym(keysym, 0, false) && pressed;
}
