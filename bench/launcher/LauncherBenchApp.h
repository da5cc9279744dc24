#pragma once
// What the launcher benchmarks share: one Qt application set up as the launcher's, and
// prompts that answer every box at once and cancel every dialog.
#include "launcher/app/LauncherPrompts.h"
#include "launcher/app/LauncherStartup.h"

#include <QApplication>
#include <QDialog>

class QuietPrompts : public LauncherPromptHandler
{
public:
    QMessageBox::StandardButton answer(const LauncherPrompt&) override { return QMessageBox::Ok; }
    int run(QDialog&) override { return QDialog::Rejected; }
};

// The program's application, made on the first call under the given program name.
inline QApplication& launcherBenchApplication(const char* programName)
{
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(programName), nullptr};
    static QApplication* app = [] {
        // The multiplayer page's scan stays on a loopback port nobody answers.
        qputenv("VT_LAN_SCAN_TARGET", "127.0.0.1:9");
        setLauncherSurfaceFormat();
        auto* made = new QApplication(argc, argv);
        setLauncherNames();
        addLauncherFonts();
        return made;
    }();
    return *app;
}
