// The flight screen's views of the interface's windows: the chat window, the help window,
// the standings and the task-progress plot.
#pragma once

#include "simui/windows/VntChatWindow.h"
#include "simui/windows/VntFlightWindow.h"
#include "simui/windows/VntHelpWindow.h"
#include "simui/windows/VntResultsMenu.h"
#include "simui/windows/VntStandingsPlot.h"

class VntFlightChatWindow : public VntFlightWindowOf<VntChatWindowBase>
{
public:
    explicit VntFlightChatWindow(VntChatWindow* window) : VntFlightWindowOf(window), chat(window) {}

    void addMessage(const std::string& sender, const std::string& text, const float rgba[4]) override
    {
        // Null selects the overload that draws in the window's own text colour; otherwise four
        // floats are read.
        if (rgba)
            chat->addMessage(sender, text, GngVec4f(rgba[0], rgba[1], rgba[2], rgba[3]));
        else
            chat->addMessage(sender, text);
    }
    void open() override
    {
        // The window ignores keys while it is not shown, so it is shown before typing starts.
        chat->show();
        chat->open();
    }

    // The same object that the base's widget reference keeps alive, held under its own type; it
    // must not outlive that reference.
    VntChatWindow* chat;
};

class VntFlightHelpWindow : public VntFlightWindowOf<VntHelpWindowBase>
{
public:
    explicit VntFlightHelpWindow(VntHelpWindow* window) : VntFlightWindowOf(window), help(window) {}

    bool loadFile(const std::string& path) override
    {
        // Copied here and again in setShown, so a key given to this wrapper after construction
        // still reaches the window, which does its own closing.
        help->toggleKey = toggleKey;
        return help->loadText(path.c_str());
    }
    void setShown(bool shown) override
    {
        help->toggleKey = toggleKey;
        VntFlightWindowOf::setShown(shown);
    }

    VntHelpWindow* help;
};

// Adds to the plain wrapper a way to recognise the results menu and to refresh it through the
// flight screen's interface.
class VntFlightResultsMenu : public VntFlightWindow
{
public:
    explicit VntFlightResultsMenu(VntResultsMenu* menu) : VntFlightWindow(menu), results(menu) {}
    bool isResultsMenu() const override { return true; }
    void update() override { results->update(); }

    VntResultsMenu* results;
};

// Differs from the plain wrapper just in its answer to isStandingsPlot.
class VntFlightStandingsPlot : public VntFlightWindow
{
public:
    using VntFlightWindow::VntFlightWindow;
    bool isStandingsPlot() const override { return true; }
};
