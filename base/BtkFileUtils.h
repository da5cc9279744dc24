// Small file utilities: copying, directory listing, whole-item binary reads and writes,
// writing user files safely (temporary name, then rename) and confining outside names.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace Btk {

bool copyFile(const std::string& source, const std::string& destination);

// Appends the names in the directory that contain the fragment (case-insensitive; all
// names, "." and ".." included, for an empty fragment); returns the vector's size, or -1
// when nothing matches or the directory cannot be read.
int listDirectory(const std::string& directory, const std::string& fragment, std::vector<std::string>& names);

// Whole items transferred.
size_t readBytes(void* buffer, size_t size, size_t count, FILE* file);
size_t writeBytes(const void* buffer, size_t size, size_t count, FILE* file);

// Reads a whole file; false (and a log line) when it cannot be read.
bool readFile(const std::string& path, std::string& contents);

// Writes to a temporary name in the same folder ("<name>.tmp<pid>") and renames it over
// the target, so a crash or a full disk never leaves a half-written user file. The old
// file's mode is kept, the folder is synced after the rename, and temporary files of
// this pattern left by writers that were killed are removed first.
bool writeFileAtomic(const std::string& path, const std::string& contents);
// copyFile through writeFileAtomic: the destination is the old file or the whole copy.
bool copyFileAtomic(const std::string& source, const std::string& destination);

// Makes the folder with its missing parents; false, with an error in the log naming the
// folder and the reason, when it cannot. A writer of a user file calls it first, so a folder
// removed since the start costs no data.
bool makeFolder(const std::string& folder);

// Reduces a name that came from outside (a peer, a file header) to letters, digits and
// "-_.", with no leading dot; never empty ("_" instead).
std::string safeFileName(const std::string& name);

// Joins a relative name from a data file below a folder. Refuses (false, with a log line)
// absolute names and names with a ".." segment; backslashes count as separators.
bool confinedPath(const std::string& folder, const std::string& relativeName, std::string& path);

} // namespace Btk
