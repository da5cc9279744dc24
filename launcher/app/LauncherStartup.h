// The start of vt_gui: surface format, application names, fonts, the command line and the
// main window's start-up. vtGuiMain is the whole entry; the pieces are for tests.
#pragma once

#include <QString>

struct LauncherCommandLine
{
    QString situationName = "VUVozivori.stn";
    bool analyzeLastFlight = false; // "-a" or "-r"
    bool resumedFlight = false;     // "-r": the last flight went on from a resumed one
};

// The arguments after the program name up to the first that does not begin with "-".
LauncherCommandLine scanCommandLine(int argc, char** argv);

// The situation folder of the user folder (made when missing) with the name appended; the
// bare name when the folder cannot be made.
QString situationPath(const QString& userDir, const QString& name);

// 24-bit depth, 8-bit stencil and 4 samples for every GL view; before the application.
void setLauncherSurfaceFormat();
// Organisation "Ventora", application "Ventora Simulator", version "1.20.5".
void setLauncherNames();
// Registers the resource bundle (safe to call more than once).
void initLauncherResources();
// Adds the bundle's nine fonts in their order; returns how many loaded.
int addLauncherFonts();

// Everything after the application object: paths, fonts, the main window, init, the
// optional analysis and the event loop; the process's exit code.
int runLauncher(int argc, char** argv);
int vtGuiMain(int argc, char** argv);
