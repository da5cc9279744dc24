#include "base/BtkFileUtils.h"

#include "base/BtkLogger.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

namespace Btk {

bool copyFile(const std::string& source, const std::string& destination)
{
    if (source == destination) {
        fprintf(stderr, "Btk::copyFile() warning: src file and dest file are the same: %s\n", source.c_str());
        return false;
    }
    FILE* in = fopen(source.c_str(), "rb");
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
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0)
        ok = ok && fwrite(buffer, 1, n, out) == n;
    fclose(in);
    ok = (fclose(out) == 0) && ok;
    return ok;
}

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

bool readFile(const std::string& path, std::string& contents)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) {
        logPrintf(LOG_ERROR, "Cannot open %s: %s", path.c_str(), strerror(errno));
        return false;
    }
    contents.clear();
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        contents.append(buffer, n);
    bool ok = !ferror(file);
    fclose(file);
    if (!ok)
        logPrintf(LOG_ERROR, "Cannot read %s", path.c_str());
    return ok;
}

bool writeFileAtomic(const std::string& path, const std::string& contents)
{
    std::string temp = path + ".tmp" + std::to_string(getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        logPrintf(LOG_ERROR, "Cannot write %s: %s", temp.c_str(), strerror(errno));
        return false;
    }
    const char* data = contents.data();
    size_t left = contents.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && rename(temp.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        logPrintf(LOG_ERROR, "Cannot write %s: %s", path.c_str(), strerror(errno));
        unlink(temp.c_str());
    }
    return ok;
}

bool makeFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (std::filesystem::is_directory(folder))
        return true;
    logPrintf(LOG_ERROR, "Cannot create folder %s: %s", folder.c_str(),
              error ? error.message().c_str() : "a file of that name is in the way");
    return false;
}

std::string safeFileName(const std::string& name)
{
    std::string out;
    for (unsigned char c : name) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
        out += keep ? static_cast<char>(c) : '_';
    }
    while (!out.empty() && out[0] == '.')
        out[0] = '_';
    return out.empty() ? "_" : out;
}

bool confinedPath(const std::string& folder, const std::string& relativeName, std::string& path)
{
    std::string name = relativeName;
    for (char& c : name)
        if (c == '\\')
            c = '/';
    bool bad = name.empty() || name[0] == '/' || (name.size() > 1 && name[1] == ':');
    size_t start = 0;
    while (!bad && start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            bad = true;
        start = end + 1;
    }
    if (bad) {
        logPrintf(LOG_ERROR, "Refused file name \"%s\" below %s", relativeName.c_str(), folder.c_str());
        return false;
    }
    path = folder + "/" + name;
    return true;
}

} // namespace Btk
