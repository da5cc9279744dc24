/*
 * Opens, reads, copies and writes files, and turns names into paths that stay inside a folder.
 * Reading goes through openChecked, which yields a descriptor for regular files alone.
 * writeFileAtomic and copyFileAtomic share writeAtomic, which fills a temporary beside the target
 * and renames it into place, while copyFile writes straight into its destination. Failures come
 * back as return values, and many are logged here as well.
 */
#include "base/BtkFileUtils.h"

#include "base/BtkLogger.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <functional>
#include <signal.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

namespace Btk {

namespace {

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder, not a file";
    if (S_ISFIFO(mode))
        return "a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device, not a regular file";
    return "not a regular file";
}

// -1 with the reason; a refusal (something there that is not a regular file) is logged
// here, and `refused` tells the caller so.
int refuseOpen(const std::string& path, const std::string& reason, bool refusal, std::string* why, bool* refused)
{
    if (why)
        *why = reason;
    if (refused)
        *refused = refusal;
    if (refusal)
        logPrintf(LOG_WARNING, "Refused to read %s: %s", path.c_str(), reason.c_str());
    return -1;
}

// stat follows links, so a link to a regular file is accepted. Something missing is an ordinary
// failure, not a refusal, and is left to the caller to report.
int openChecked(const std::string& path, std::string* why, bool* refused)
{
    struct stat info{};
    // Checked before opening: opening a FIFO blocks and opening some devices acts.
    if (stat(path.c_str(), &info) != 0)
        return refuseOpen(path, strerror(errno), false, why, refused);
    if (!S_ISREG(info.st_mode))
        return refuseOpen(path, kindOf(info.st_mode), true, why, refused);
    // O_NONBLOCK keeps the open from waiting should the path have become a FIFO since the check,
    // O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
    // descriptor out of started programs.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuseOpen(path, strerror(errno), false, why, refused);
    // Checked again on what opened, which the path may no longer name.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuseOpen(path, kindOf(info.st_mode), true, why, refused);
    }
    // Non-blocking mode was wanted for the open alone; callers get a descriptor that reads in the
    // ordinary way.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Opens as openRegularFile does, and logs a failure the refusal did not already log.
int openOrSay(const std::string& path)
{
    std::string why;
    bool refused = false;
    const int fd = openChecked(path, &why, &refused);
    if (fd < 0 && !refused)
        logPrintf(LOG_ERROR, "Cannot open %s: %s", path.c_str(), why.c_str());
    return fd;
}

} // namespace

int openRegularFile(const std::string& path, std::string* why)
{
    return openChecked(path, why, nullptr);
}

FILE* fopenRegularFile(const std::string& path)
{
    int fd = openRegularFile(path);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, "rb");
    // On success the FILE owns the descriptor and fclose closes it; when fdopen fails it is still
    // ours to close.
    if (!file)
        ::close(fd);
    return file;
}

bool openRegularFile(std::ifstream& stream, const std::string& path, std::ios_base::openmode mode)
{
    if (stream.is_open())
        stream.close();
    int fd = openRegularFile(path);
    if (fd >= 0) {
        // The descriptor's own name opens the file that passed the check; without /proc
        // the path is opened again.
        stream.open("/proc/self/fd/" + std::to_string(fd), mode | std::ios_base::in);
        if (!stream.is_open())
            stream.open(path, mode | std::ios_base::in);
        ::close(fd);
    }
    // The stream state is made to match the result, so a caller that ignores the return value, as
    // BtkCfgFile::open does, can test the stream.
    if (stream.is_open())
        stream.clear();
    else
        stream.setstate(std::ios_base::failbit);
    return stream.is_open();
}

bool isRegularFile(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// True for folders and devices too, unlike isRegularFile; a dangling link counts as missing in
// both.
bool fileExists(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0;
}

bool copyFile(const std::string& source, const std::string& destination)
{
    if (source == destination) {
        fprintf(stderr, "Btk::copyFile() warning: src file and dest file are the same: %s\n", source.c_str());
        return false;
    }
    FILE* in = fopenRegularFile(source);
    if (!in) {
        fprintf(stderr, "Btk::copyFile() error: couldn't open source file: %s\n", source.c_str());
        return false;
    }
    FILE* out = fopen(destination.c_str(), "wb");
    if (!out) {
        fprintf(stderr, "Btk::copyFile() error: couldn't open destination file: %s\n", destination.c_str());
        fclose(in);
        return false;
    }
    char buffer[65536];
    size_t n;
    bool ok = true;
    // After a failed write ok stays false and the rest is read without being written.
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0)
        ok = ok && fwrite(buffer, 1, n, out) == n;
    fclose(in);
    // fclose writes out what is still buffered, so a full disk may show up only here; its result
    // has to count.
    ok = (fclose(out) == 0) && ok;
    return ok;
}

// Appends the names that contain fragment, in either case and in the order readdir gives them; an
// empty fragment takes every entry, "." and ".." included. The result is the new size of names: 2
// already there and 3 found give 5. It is -1, with names unchanged, when the folder does not open
// or nothing matches.
int listDirectory(const std::string& directory, const std::string& fragment, std::vector<std::string>& names)
{
    DIR* dir = opendir(directory.c_str());
    if (!dir)
        return -1;
    std::vector<std::string> found;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (fragment.empty() || strcasestr(name, fragment.c_str()))
            found.emplace_back(name);
    }
    closedir(dir);
    if (found.empty())
        return -1;
    names.insert(names.end(), found.begin(), found.end());
    return static_cast<int>(names.size());
}

// The result counts whole items, not bytes: 10 bytes read as items of 4 give 2. A null file or a
// size of 0 gives 0.
size_t readBytes(void* buffer, size_t size, size_t count, FILE* file)
{
    if (!file || size == 0)
        return 0;
    return fread(buffer, size, count, file);
}

size_t writeBytes(const void* buffer, size_t size, size_t count, FILE* file)
{
    if (!file || size == 0)
        return 0;
    return fwrite(buffer, size, count, file);
}

namespace {

// read(2) without the interruptions; -1 on an error.
ssize_t readSome(int fd, char* buffer, size_t size)
{
    ssize_t n;
    do
        n = ::read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return n;
}

} // namespace

// A file that does not open leaves contents as it was; after that it is cleared, and a later
// failure can leave part of the file in it. Use it only when the result is true.
bool readFile(const std::string& path, std::string& contents, size_t maxBytes)
{
    int fd = openOrSay(path);
    if (fd < 0)
        return false;
    struct stat info{};
    bool ok = fstat(fd, &info) == 0 && size_t(info.st_size) <= maxBytes;
    contents.clear();
    if (ok)
        contents.reserve(size_t(info.st_size));
    char buffer[65536];
    ssize_t n = 0;
    while (ok && (n = readSome(fd, buffer, sizeof buffer)) > 0) {
        contents.append(buffer, size_t(n));
        ok = contents.size() <= maxBytes; // a file that grows while it is read
    }
    ::close(fd);
    if (!ok)
        logPrintf(LOG_ERROR, "Cannot read %s: larger than %zu bytes", path.c_str(), maxBytes);
    else if (n < 0)
        logPrintf(LOG_ERROR, "Cannot read %s: %s", path.c_str(), strerror(errno));
    // n is 0 only when the end of the file was reached, so a read error does not pass for a short
    // file.
    return ok && n == 0;
}

namespace {

// "<name>.tmp<pid>" of the atomic writer.
bool isTemporaryOf(const std::string& entry, const std::string& name, pid_t& pid)
{
    // For "a.cfg" the entry "a.cfg.tmp123" gives pid 123; "a.cfg.tmp" and "a.cfg.tmpx" are not
    // temporaries.
    const std::string prefix = name + ".tmp";
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string digits = entry.substr(prefix.size());
    // At most nine digits keep the number within the range of pid_t and stol from throwing.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    pid = static_cast<pid_t>(std::stol(digits));
    return true;
}

// A writer killed between writing and renaming leaves its temporary file behind; the next
// write of the same target removes those whose process is gone (a live one may be
// writing it now).
void removeStaleTemporaries(const std::string& folder, const std::string& name)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        pid_t pid = 0;
        if (!isTemporaryOf(entry->d_name, name, pid))
            continue;
        // Signal 0 sends nothing and just asks whether the process exists. Any error but ESRCH,
        // such as EPERM for another user's process, means it may be alive. A file with our own pid
        // is removed, as this runs before writeAtomic creates its temporary.
        if (pid != getpid() && pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH))
            continue;
        const std::string stale = folder + "/" + entry->d_name;
        if (unlink(stale.c_str()) == 0)
            logPrintf(LOG_INFO, "Removed %s, left by an interrupted write", stale.c_str());
    }
    closedir(dir);
}

// write may take less than it was offered, so data and left move on by what it took until nothing
// is left. Empty data succeeds without a write.
bool writeAll(int fd, const char* data, size_t left)
{
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool copyAll(int in, int out)
{
    char buffer[65536];
    ssize_t n;
    while ((n = readSome(in, buffer, sizeof buffer)) > 0)
        if (!writeAll(out, buffer, size_t(n)))
            return false;
    // 0 is the end of the input; -1 is a read error and fails the copy.
    return n == 0;
}

// After a rename the folder's entry is on disk only once the folder is synced.
void syncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    ::close(fd);
}

// The file a path names once the links of its last part are followed (as far as they
// lead; a dangling link names the file it would create). False on a link loop.
bool followLinks(const std::string& path, std::string& target)
{
    namespace fs = std::filesystem;
    std::string current = path;
    // The limit on hops ends a loop of links, which would otherwise go round for ever.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info{};
        // lstat looks at the link itself. Whatever is not a link ends the walk, and so does a name
        // that does not exist yet.
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = current;
            return true;
        }
        std::error_code error;
        fs::path next = fs::read_symlink(current, error);
        if (error)
            return false;
        // A relative link counts from the folder it lies in: /a/x pointing to b/y leads to /a/b/y.
        if (next.is_relative())
            next = fs::path(current).parent_path() / next;
        current = next.string();
    }
    return false;
}

// The temporary and rename of the atomic writers; `produce` fills the temporary.
bool writeAtomic(const std::string& requested, const std::function<bool(int fd)>& produce)
{
    std::string path;
    // rename would replace a link by a plain file, so the file behind the link is the one to
    // write.
    if (!followLinks(requested, path)) {
        logPrintf(LOG_ERROR, "Cannot write %s: too many links", requested.c_str());
        return false;
    }
    const size_t slash = path.rfind('/');
    // "x.cfg" gives ".", "/x.cfg" gives "/" and "a/x.cfg" gives "a".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    removeStaleTemporaries(folder, name);
    // The temporary lies in the target's own folder because rename does not work across file
    // systems.
    std::string temp = path + ".tmp" + std::to_string(getpid());
    struct stat old{};
    const bool replacing = stat(path.c_str(), &old) == 0;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        logPrintf(LOG_ERROR, "Cannot write %s: %s", temp.c_str(), strerror(errno));
        return false;
    }
    bool ok = produce(fd);
    if (ok && replacing)
        ok = fchmod(fd, old.st_mode & 07777) == 0; // the user's own mode stays
    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // on a file without its contents.
    ok = ok && fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    // rename swaps the file in one step: another program that opens the path finds the old
    // contents or the new, not a mixture.
    if (ok && rename(temp.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        logPrintf(LOG_ERROR, "Cannot write %s: %s", path.c_str(), strerror(errno));
        // The temporary goes and the old target, untouched until the rename, stays as it was.
        unlink(temp.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

} // namespace

bool writeFileAtomic(const std::string& path, const std::string& contents)
{
    return writeAtomic(path, [&contents](int fd) { return writeAll(fd, contents.data(), contents.size()); });
}

bool copyFileAtomic(const std::string& source, const std::string& destination)
{
    if (source == destination) {
        fprintf(stderr, "Btk::copyFile() warning: src file and dest file are the same: %s\n", source.c_str());
        return false;
    }
    // The source is opened before writeAtomic starts, so a missing source leaves the destination
    // alone.
    int in = openOrSay(source);
    if (in < 0)
        return false;
    const bool ok = writeAtomic(destination, [in](int out) { return copyAll(in, out); });
    ::close(in);
    return ok;
}

bool makeFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The folder's presence decides, not the error code: one that existed before is a success too.
    if (std::filesystem::is_directory(folder))
        return true;
    logPrintf(LOG_ERROR, "Cannot create folder %s: %s", folder.c_str(),
              error ? error.message().c_str() : "a file of that name is in the way");
    return false;
}

std::string safeFileName(const std::string& name)
{
    std::string out;
    // Works byte by byte: "Lago d'Orta" becomes "Lago_d_Orta", and a letter of two UTF-8 bytes
    // becomes two underscores.
    for (unsigned char c : name) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
        out += keep ? static_cast<char>(c) : '_';
    }
    // Replacing the first dot is enough to end the loop: ".." becomes "_.", which names neither
    // the parent folder nor a hidden file.
    while (!out.empty() && out[0] == '.')
        out[0] = '_';
    return out.empty() ? "_" : out;
}

bool confinedPath(const std::string& folder, const std::string& relativeName, std::string& path)
{
    std::string name = relativeName;
    // Backslashes become slashes before the checks, so "..\x" is split into parts like "../x".
    for (char& c : name)
        if (c == '\\')
            c = '/';
    bool bad = name.empty() || name[0] == '/' || (name.size() > 1 && name[1] == ':');
    size_t start = 0;
    while (!bad && start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        // Whole parts are compared: "a/../b" is refused, "a..b" is an ordinary name.
        if (name.compare(start, end - start, "..") == 0)
            bad = true;
        start = end + 1;
    }
    if (bad) {
        logPrintf(LOG_ERROR, "Refused file name \"%s\" below %s", relativeName.c_str(), folder.c_str());
        return false;
    }
    // path is already set when the link check below refuses it, so the caller must go by the
    // return value.
    path = folder + "/" + name;
    // A link inside the folder may lead anywhere: what opens must lie below the folder.
    namespace fs = std::filesystem;
    std::error_code error;
    // weakly_canonical accepts a path whose last parts do not exist, so a file about to be created
    // can be checked too.
    const fs::path root = fs::weakly_canonical(folder, error);
    const fs::path real = error ? fs::path() : fs::weakly_canonical(path, error);
    if (!error) {
        const fs::path relative = real.lexically_relative(root);
        if (relative.empty() || *relative.begin() == "..") {
            logPrintf(LOG_ERROR, "Refused file name \"%s\" below %s: it leads to %s", relativeName.c_str(),
                      folder.c_str(), real.c_str());
            return false;
        }
    }
    return true;
}

} // namespace Btk
