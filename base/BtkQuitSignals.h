// SIGTERM, SIGINT and SIGHUP turned into an ordinary quit of the program. The handler only
// writes the signal and its sender into a pipe; the program reads them on its own thread
// (a Qt event loop through `watch`, a plain loop through `take`) and ends as on its own quit.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

class QObject;

class BtkQuitSignals
{
public:
    struct Caught
    {
        int signal = 0;
        pid_t sender = 0; // 0 from the kernel (a terminal's Ctrl-C, a hang-up)
    };

    // Installs the handler for the three signals; true when all are in place. Again is harmless.
    static bool install();
    // Calls `quit` on the event loop's thread for each signal caught; installs the handler too.
    // The notifier lives as a child of `parent`.
    static bool watch(QObject* parent, std::function<void(const Caught&)> quit);
    // A signal caught since the last call, without waiting; false when none (then without
    // a system call, so a loop may ask on every pass).
    static bool take(Caught& caught);
    // The executable of a process (its /proc link), empty when it is gone or unknown.
    static std::string executableOf(pid_t pid);
};
