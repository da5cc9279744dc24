#include "server/VntSrvTextFile.h"

#include "base/BtkText.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool isInside(const fs::path& path, const fs::path& folder)
{
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f)
            return false;
    return p != path.end();
}

// A line cut at the byte limit may end inside a character: that piece goes, so that the
// rest still reads as the UTF-8 it is.
void dropPartialCharacter(std::string& line)
{
    for (size_t drop = 1; drop <= 3 && drop < line.size(); ++drop)
        if (!isValidUtf8(line) && isValidUtf8(line.substr(0, line.size() - drop))) {
            line.resize(line.size() - drop);
            return;
        }
}

} // namespace

VntSrvTextFile::~VntSrvTextFile()
{
    if (file)
        std::fclose(file);
}

bool VntSrvTextFile::open(const std::string& folder, const std::string& name, std::string& refusal)
{
    std::error_code error;
    const fs::path base = fs::canonical(folder, error);
    const fs::path resolved = error ? fs::path() : fs::canonical(fs::path(folder) / name, error);
    if (error || base.empty()) {
        refusal = "no such file";
        return false;
    }
    if (!isInside(resolved, base)) {
        refusal = "outside " + base.string();
        return false;
    }
    // Non-blocking, so that a FIFO put in its place cannot stop the server; then the open
    // file itself is checked, whatever the name pointed at a moment before.
    const int fd = ::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        refusal = fd < 0 ? "cannot be opened" : "not a regular file";
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        refusal = "cannot be opened";
        return false;
    }
    return true;
}

int VntSrvTextFile::next()
{
    if (bytesRead >= maxBytes) {
        stoppedAtLimit = stoppedAtLimit || std::fgetc(file) != EOF;
        return EOF;
    }
    const int c = std::fgetc(file);
    if (c != EOF)
        ++bytesRead;
    return c;
}

bool VntSrvTextFile::readLine(std::string& line, bool& cut)
{
    line.clear();
    cut = false;
    if (!file)
        return false;
    int c = next();
    if (c == EOF)
        return false;
    for (; c != EOF && c != '\n'; c = next()) {
        if (line.size() < maxLineBytes)
            line += char(c);
        else
            cut = true;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (cut)
        dropPartialCharacter(line);
    line = toUtf8(line);
    return true;
}
