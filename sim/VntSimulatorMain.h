// The body of vtsim's main once the Qt application exists: paths, the window, init, the
// event loop. Tests run it in their own process with an application of their choice.
#pragma once

#include <functional>
#include <memory>

class VntApplication;

using VntApplicationFactory = std::function<std::unique_ptr<VntApplication>()>;

// The process's exit code: 1 when the paths or init fail, else 0 whatever the event loop
// returned. An empty factory makes the real application window.
int runSimulator(int argc, char** argv, const VntApplicationFactory& factory = {});

// The whole entry: the Qt widget application with the program's names, then runSimulator.
int vtsimMain(int argc, char** argv);
