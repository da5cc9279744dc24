// The tasks file of a scenery ("tasks.dat"): one "task" block with its "turnpoint" blocks
// per task. Written to a temporary name and renamed, so a failed save keeps the old file.
#pragma once

#include "base/BtkRefPtr.h"
#include "launcher/setup/Task.h"

#include <string>
#include <vector>

namespace TaskFile {

// The tasks in file order, their sector angles computed. A task without "id" is dropped
// with a message; a task cut off by the file's end is dropped. False when the file
// cannot be opened or read (tasks stays empty).
bool read(const std::string& path, std::vector<BtkRefPtr<Task>>& tasks);
// Tasks without points are not written. False, with a log line, when the file cannot be
// written; the old file then stays as it was.
bool write(const std::string& path, const std::vector<BtkRefPtr<Task>>& tasks);
// The file's text, as write stores it.
std::string text(const std::vector<BtkRefPtr<Task>>& tasks);

// A point name as the file keeps it, and back: every text reads back as it was written
// (bytes the syntax would change become "%XX").
std::string encodeName(const std::string& name);
std::string decodeName(const std::string& text);

} // namespace TaskFile
