// What the simulator shell tests share: a data and a user folder written per test, command
// lines built from words, and captures of the error boxes and program starts.
#pragma once

#include "base/BtkApplicationPaths.h"
#include "sim/VntErrorBox.h"
#include "sim/VntProgramLauncher.h"
#include "support/TempDir.h"

#include <string>
#include <vector>

// The folders a start reads: data/keyboard.dat, user/options.dat, user/situation/x.stn.
struct SimFolders
{
    TempDir root;
    std::string data = root.path() + "/data";
    std::string user = root.path() + "/user";

    SimFolders()
    {
        root.write("data/keyboard.dat", "quit = 27\npause = 112\n");
        options("fsaa = 0\n");
        root.write("user/situation/x.stn", "aircraftId = vt-trainer\nterrainId = demo\n");
    }
    // options.dat with the lines, naming x.stn as the default situation.
    void options(const std::string& lines) const
    {
        root.write("user/options.dat", "default_stn = x.stn\nscreen_width = 320\nscreen_height = 200\n" + lines);
    }
    std::string situation(const std::string& name) const { return user + "/situation/" + name; }
    // The arguments of a program this run starts: the word (none when empty), then the
    // folders it was given.
    std::vector<std::string> passedOn(const std::string& word) const
    {
        std::vector<std::string> arguments = {word, "-datadir=" + data, "-userdir=" + user};
        if (word.empty())
            arguments.erase(arguments.begin());
        return arguments;
    }
};

// argv of "vtsim" and the words, with the folders' -datadir= and -userdir= in front.
class CommandLine
{
public:
    CommandLine(const SimFolders& folders, std::vector<std::string> words)
    {
        strings_ = {"vtsim", "-datadir=" + folders.data, "-userdir=" + folders.user};
        strings_.insert(strings_.end(), words.begin(), words.end());
        for (std::string& s : strings_)
            pointers_.push_back(s.data());
        pointers_.push_back(nullptr);
        // The paths are process-wide: each start resolves them again.
        Btk::dataDir.clear();
        Btk::userDir.clear();
        initApplicationPaths(argc(), argv());
    }
    int argc() const { return int(strings_.size()); }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;
};

struct Box
{
    std::string caption, text;
};

struct Launch
{
    std::string program;
    std::vector<std::string> arguments;
};

// Records the boxes and the starts for as long as it lives.
class ShellCapture
{
public:
    // Without captured starts the real detached start runs.
    explicit ShellCapture(bool captureStarts = true, bool startsSucceed = true)
    {
        setErrorBoxHandler([this](const std::string& caption, const std::string& text) {
            boxes.push_back({caption, text});
        });
        if (captureStarts)
            setLaunchHandler([this, startsSucceed](const std::string& program, const std::vector<std::string>& args) {
            launches.push_back({program, args});
            if (onLaunch)
                onLaunch(launches.back());
            return startsSucceed;
        });
    }
    ~ShellCapture()
    {
        setErrorBoxHandler({});
        setLaunchHandler({});
    }
    std::vector<Box> boxes;
    std::vector<Launch> launches;
    std::function<void(const Launch&)> onLaunch; // what the started program would do
};
