// What the program-level launcher tests share: this test's processes of a program found in
// /proc by their environment, their command lines, and waits with deadlines.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace programrun {

namespace fs = std::filesystem;

inline bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

inline std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The arguments of a process, NUL-separated in /proc.
inline std::vector<std::string> commandLine(long pid)
{
    std::vector<std::string> words;
    const std::string text = fileText("/proc/" + std::to_string(pid) + "/cmdline");
    size_t start = 0;
    for (size_t end = text.find('\0'); end != std::string::npos; end = text.find('\0', start)) {
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// This test's processes of one program: started from the build's bin folder with this
// test's XDG_DATA_HOME in their environment.
inline std::vector<long> ourProcesses(const std::string& program, const std::string& marker)
{
    std::vector<long> pids;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code ignored;
        if (fs::read_symlink(entry.path() / "exe", ignored).string() != program)
            continue;
        const std::string environment = fileText(entry.path() / "environ");
        if (has(environment, std::string("XDG_DATA_HOME=") + marker + '\0') ||
            environment.rfind(std::string("XDG_DATA_HOME=") + marker, 0) == 0)
            pids.push_back(std::stol(name));
    }
    return pids;
}

inline bool waitFor(const std::function<bool()>& done, int seconds)
{
    for (int i = 0; i < seconds * 10; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

inline bool alive(long pid)
{
    const std::string stat = fileText("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] != 'Z';
}

} // namespace programrun
