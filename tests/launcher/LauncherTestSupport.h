// What the launcher's widget tests share: one widget application with the launcher's
// surface format, names and fonts; a temporary data and user folder set as the program's
// paths; and a prompt handler that records every box and dialog and answers from a script.
#pragma once

#include "base/BtkApplicationPaths.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/app/LauncherStartup.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QUrl>

#include <deque>
#include <functional>
#include <string>
#include <vector>

inline QApplication& launcherApplication()
{
    if (!QCoreApplication::instance()) {
        // The multiplayer page scans the local network when it is made: this process and
        // the programs it starts scan a loopback port that nobody answers instead.
        qputenv("VT_LAN_SCAN_TARGET", "127.0.0.1:9");
        static int argc = 1;
        static char name[] = "vt-launcher-test";
        static char* argv[] = {name, nullptr};
        setLauncherSurfaceFormat();
        new QApplication(argc, argv); // lives until the process ends
        setLauncherNames();
        addLauncherFonts();
    }
    return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

// A data folder and a user folder below one temporary folder, made the program's paths.
class LauncherFolders
{
public:
    LauncherFolders()
    {
        data = root.path() + "/data";
        user = root.path() + "/user";
        root.write("data/README", "");
        root.write("user/situation/README", "");
        Btk::programDir = root.path() + "/bin";
        Btk::dataDir = data;
        Btk::userDir = user;
    }
    // A scenery folder that the scenery check finds.
    void addScenery(const std::string& name) { root.write("data/scenery/" + name + "/icon.png", "png"); }
    std::string userFile(const std::string& name) const { return user + "/" + name; }

    TempDir root;
    std::string data, user;
};

// The folders resolved as if the launcher had been started with "-datadir=" and "-userdir="
// naming them, for as long as it lives; the program folder stays the test's.
class GivenFolders
{
public:
    GivenFolders() : words_{"vt_gui", "-datadir=" + Btk::dataDir, "-userdir=" + Btk::userDir} { resolve(); }
    ~GivenFolders()
    {
        words_.resize(1); // the folders stay set, so nothing is looked up again
        resolve();
    }
    GivenFolders(const GivenFolders&) = delete;
    GivenFolders& operator=(const GivenFolders&) = delete;

private:
    void resolve()
    {
        const std::string program = Btk::programDir;
        std::vector<char*> argv;
        for (std::string& word : words_)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        initApplicationPaths(int(words_.size()), argv.data());
        Btk::programDir = program;
    }
    std::vector<std::string> words_;
};

struct RecordedPrompt
{
    LauncherPrompt::Kind kind;
    QString title, text;
};

class RecordingPrompts : public LauncherPromptHandler
{
public:
    RecordingPrompts() { previous_ = LauncherPrompts::setHandler(this); }
    ~RecordingPrompts() override { LauncherPrompts::setHandler(previous_); }

    QMessageBox::StandardButton answer(const LauncherPrompt& prompt) override
    {
        prompts.push_back({prompt.kind, prompt.title, prompt.text});
        if (answers.empty())
            return prompt.kind == LauncherPrompt::Question ? QMessageBox::No : QMessageBox::Ok;
        QMessageBox::StandardButton next = answers.front();
        answers.pop_front();
        return next;
    }
    QString fileName(const LauncherPrompt& prompt) override
    {
        fileDialogs.push_back(prompt);
        return chosenFile;
    }
    QStringList fileNames(const LauncherPrompt& prompt) override
    {
        fileDialogs.push_back(prompt);
        return chosenFiles;
    }
    QColor color(const QColor& initial, QWidget* parent) override { return chosenColor; }
    int run(QDialog& dialog) override
    {
        ++dialogRuns;
        return onDialog ? onDialog(dialog) : QDialog::Rejected;
    }
    void openUrl(const QUrl& url) override { urls.push_back(url); }

    std::vector<RecordedPrompt> prompts;
    std::deque<QMessageBox::StandardButton> answers;
    std::vector<LauncherPrompt> fileDialogs;
    QString chosenFile;
    QStringList chosenFiles;
    QColor chosenColor; // invalid: the colour dialog is cancelled
    std::function<int(QDialog&)> onDialog;
    int dialogRuns = 0;
    std::vector<QUrl> urls;

private:
    LauncherPromptHandler* previous_ = nullptr;
};
