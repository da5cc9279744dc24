// The programs vtsim and vtserver run by a test: the core application QProcess needs, their
// environment inside the test's own home, the processes killed when the test ends however it
// ends, and their files read as text.
#pragma once

#include "support/TempDir.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <string>

inline void ensureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

// The test's environment with the home moved to `home`, no sound device and no leak report
// (the software GL driver's blocks cannot be suppressed).
inline QProcessEnvironment programEnvironment(const std::string& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
    environment.insert("ALSOFT_DRIVERS", "null");
    environment.insert("HOME", QString::fromStdString(home));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/config"));
    return environment;
}

struct Programs
{
    QProcess server, sim;
    ~Programs()
    {
        for (QProcess* p : {&sim, &server})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }
};

inline bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Empty while the file is missing.
inline std::string readFile(const std::string& path)
{
    return std::filesystem::exists(path) ? TempDir::read(path) : std::string();
}
