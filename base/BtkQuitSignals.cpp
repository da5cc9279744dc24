#include "base/BtkQuitSignals.h"

#include "base/BtkLogger.h"

#include <QObject>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};
// Records written and not yet read: a plain loop asks on every pass and must not pay a read
// call for the common answer "none".
std::atomic<int> pendingRecords{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may touch only a lock-free atomic");

// Only async-signal-safe calls here: one write of a fixed-size record.
void onSignal(int signal, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    BtkQuitSignals::Caught caught;
    caught.signal = signal;
    if (info && (info->si_code == SI_USER || info->si_code == SI_QUEUE))
        caught.sender = info->si_pid;
    if (write(pipeEnds[1], &caught, sizeof caught) == ssize_t(sizeof caught))
        pendingRecords.fetch_add(1);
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

bool readRecord(BtkQuitSignals::Caught& caught)
{
    if (pipeEnds[0] < 0 || read(pipeEnds[0], &caught, sizeof caught) != ssize_t(sizeof caught))
        return false;
    pendingRecords.fetch_sub(1);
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
    // The count may lag the pipe by the handler's last step; the record is taken next time.
    return pendingRecords.load() > 0 && readRecord(caught);
}

bool BtkQuitSignals::watch(QObject* parent, std::function<void(const Caught&)> quit)
{
    if (!install())
        return false;
    auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [quit = std::move(quit)] {
        Caught caught;
        while (readRecord(caught))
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
