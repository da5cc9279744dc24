#include "base/BtkQuitSignals.h"

#include "base/BtkLogger.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};

// Only async-signal-safe calls here: one write of a fixed-size record.
void onSignal(int signal, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    BtkQuitSignals::Caught caught;
    caught.signal = signal;
    if (info && (info->si_code == SI_USER || info->si_code == SI_QUEUE))
        caught.sender = info->si_pid;
    ssize_t ignored = write(pipeEnds[1], &caught, sizeof caught);
    (void)ignored;
    errno = savedErrno;
}

bool makePipe()
{
    if (pipeEnds[0] >= 0)
        return true;
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        logError() << "Quit signals: no pipe: " << strerror(errno);
        return false;
    }
    return true;
}

} // namespace

bool BtkQuitSignals::install()
{
    if (!makePipe())
        return false;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    bool ok = true;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ok = sigaction(signal, &action, nullptr) == 0 && ok;
    if (!ok)
        logError() << "Quit signals: handler not installed: " << strerror(errno);
    return ok;
}

bool BtkQuitSignals::take(Caught& caught)
{
    if (pipeEnds[0] < 0)
        return false;
    return read(pipeEnds[0], &caught, sizeof caught) == ssize_t(sizeof caught);
}

bool BtkQuitSignals::watch(QObject* parent, std::function<void(const Caught&)> quit)
{
    if (!install())
        return false;
    auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [quit = std::move(quit)] {
        Caught caught;
        while (take(caught))
            quit(caught);
    });
    return true;
}

std::string BtkQuitSignals::executableOf(pid_t pid)
{
    if (pid <= 0)
        return {};
    char target[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, size_t(n)) : std::string();
}
