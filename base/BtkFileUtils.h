// Small file utilities: copying, directory listing, whole-item binary reads and writes,
// opening files from outside safely, writing user files safely (temporary name, then
// rename) and confining outside names.
#pragma once

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace Btk {

// Opens a file from outside for reading. Only a regular file opens, after its links are
// followed (a link may lead anywhere the user could have put the file): a FIFO, a device
// or a folder is refused without blocking and without being read, with a log line.
// Returns a close-on-exec descriptor, or -1 with the reason in `why`.
int openRegularFile(const std::string& path, std::string* why = nullptr);
// The same as a C stream for binary reading; null when refused or missing.
FILE* fopenRegularFile(const std::string& path);
// The same for a standard stream (failed state when refused): the stream reads the very
// file that passed the check, so a file swapped for a FIFO meanwhile cannot block it.
bool openRegularFile(std::ifstream& stream, const std::string& path,
                     std::ios_base::openmode mode = std::ios_base::in);
// A regular file is there (links followed); never opens it.
bool isRegularFile(const std::string& path);
// Something is there, whatever it is (links followed); never opens it. Callers that test
// for an optional file with it leave the refusal of a FIFO or a device to the reader.
bool fileExists(const std::string& path);

// Most a reader that keeps a whole file in memory takes by default (bytes).
constexpr size_t defaultMaxFileBytes = size_t(16) << 20;

bool copyFile(const std::string& source, const std::string& destination);

// Appends the names in the directory that contain the fragment (case-insensitive; all
// names, "." and ".." included, for an empty fragment); returns the vector's size, or -1
// when nothing matches or the directory cannot be read.
int listDirectory(const std::string& directory, const std::string& fragment, std::vector<std::string>& names);

// Whole items transferred.
size_t readBytes(void* buffer, size_t size, size_t count, FILE* file);
size_t writeBytes(const void* buffer, size_t size, size_t count, FILE* file);

// Reads a whole regular file of at most maxBytes; false (and a log line) when it cannot
// be read or is larger.
bool readFile(const std::string& path, std::string& contents, size_t maxBytes = defaultMaxFileBytes);

// Writes to a temporary name in the same folder ("<name>.tmp<pid>") and renames it over
// the target, so a crash or a full disk never leaves a half-written user file. The old
// file's mode is kept, the folder is synced after the rename, and temporary files of
// this pattern left by writers that were killed are removed first. A target that is a
// link (a user file kept in a synced folder) stays a link: the file it names is written,
// with the temporary beside that file.
bool writeFileAtomic(const std::string& path, const std::string& contents);
// copyFile through the same temporary and rename, streamed: the destination is the old
// file or the whole copy, and the copy holds no more than a buffer of the source.
bool copyFileAtomic(const std::string& source, const std::string& destination);

// Makes the folder with its missing parents; false, with an error in the log naming the
// folder and the reason, when it cannot. A writer of a user file calls it first, so a folder
// removed since the start costs no data.
bool makeFolder(const std::string& folder);

// Reduces a name that came from outside (a peer, a file header) to letters, digits and
// "-_.", with no leading dot; never empty ("_" instead).
std::string safeFileName(const std::string& name);

// Joins a relative name from a data file below a folder. Refuses (false, with a log line)
// absolute names, names with a ".." segment and names that links lead out of the folder
// (the folder and the joined path compared with their links resolved); backslashes count
// as separators.
bool confinedPath(const std::string& folder, const std::string& relativeName, std::string& path);

} // namespace Btk
