// A window over the flight as the flight screen handles it: the root widgets (help,
// results, menus), the chat window and the menu bar get input first, draw after the HUD,
// and go back to their home position on a resize unless the user dragged them. Positions
// are widget coordinates, y upwards from the bottom edge. The in-simulator interface's
// windows implement it; the flight services create them.
#pragma once

#include "base/BtkObject.h"

#include <string>

class VntFlightWidget : public BtkObject
{
public:
    virtual bool isShown() const = 0;
    virtual void setShown(bool shown) = 0;
    virtual void draw() = 0;
    virtual bool keyPress(int code, const std::string& text) = 0;
    virtual bool keyRelease(int code) { return false; }
    virtual bool mousePress(int x, int y, int buttons) = 0;
    virtual bool mouseRelease(int x, int y, int buttons) { return false; }
    virtual bool mouseMove(int x, int y) { return false; }
    virtual bool mouseDoubleClick(int x, int y, int buttons) { return false; }
    virtual bool mouseDrag(int x, int y) { return false; }
    virtual bool wheel(int delta, int x, int y) { return false; }
    // The home position (the window's centre); a dragged window stays where it is.
    virtual void setHome(double centreX, double centreY) = 0;
    virtual bool isResultsMenu() const { return false; }
    virtual bool isStandingsPlot() const { return false; }
    // A results menu rebuilds its rows (an aircraft left the flight).
    virtual void update() {}
    // Pixels the widget covers along the top edge of the screen as it stands now (the menu
    // bar while it shows); the HUD puts its top readouts below them.
    virtual int coveredTop() const { return 0; }
};

class VntChatWindowBase : public VntFlightWidget
{
public:
    // rgba null: the window's default colour.
    virtual void addMessage(const std::string& sender, const std::string& text, const float rgba[4]) = 0;
    // Shows the window with its input open for typing.
    virtual void open() { setShown(true); }
};

class VntHelpWindowBase : public VntFlightWidget
{
public:
    // False when the file cannot be read.
    virtual bool loadFile(const std::string& path) = 0;
    int toggleKey = -1;
};

// Null implementation of a window: remembers whether it is shown and where it belongs,
// draws nothing and takes no input, until the in-simulator interface has its windows.
template <class Base>
class VntNullWidgetOf : public Base
{
public:
    bool isShown() const override { return shown; }
    void setShown(bool value) override { shown = value; }
    void draw() override {}
    bool keyPress(int, const std::string&) override { return false; }
    bool mousePress(int, int, int) override { return false; }
    void setHome(double x, double y) override
    {
        centreX = x;
        centreY = y;
    }

    bool shown = false;
    double centreX = 0, centreY = 0;
};

using VntNullWidget = VntNullWidgetOf<VntFlightWidget>;

class VntNullChatWindow : public VntNullWidgetOf<VntChatWindowBase>
{
public:
    void addMessage(const std::string&, const std::string&, const float*) override {}
};

// Null help window: keeps the text of the file, draws nothing.
class VntNullHelpWindow : public VntNullWidgetOf<VntHelpWindowBase>
{
public:
    bool loadFile(const std::string& path) override;
    std::string text;
};
