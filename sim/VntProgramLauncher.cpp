/*
 * Starts programs through Qt, or through an installed handler that takes over the whole start, its
 * return value included.
 */
#include "sim/VntProgramLauncher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace {
// A function-local static is built on first use, so a handler can be installed even during static
// initialisation.
VntLaunchHandler& installedHandler()
{
    static VntLaunchHandler handler;
    return handler;
}
} // namespace

bool launchProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    if (installedHandler())
        return installedHandler()(program, arguments);
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    QString path = QString::fromStdString(program);
    // The programs find their data folder upward from where they are, so they start there.
    return QProcess::startDetached(path, list, QFileInfo(path).absolutePath());
}

VntLaunchHandler setLaunchHandler(VntLaunchHandler handler)
{
    // The old handler is moved out before its slot is overwritten.
    VntLaunchHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}
