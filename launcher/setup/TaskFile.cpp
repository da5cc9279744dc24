/*
 * Reads and writes the text form of a list of tasks. Reading goes down one level per block, from
 * read to readTask to readTurnpoint; all three fill the same line buffer from one BtkCfgFile, so
 * each returns once it has consumed its own closing brace and the caller goes on with the line
 * after it. Writing builds the whole text in memory before the file is touched. encodeName and
 * decodeName are a pair: a change to one needs the matching change in the other, or saved names no
 * longer read back.
 */
#include "launcher/setup/TaskFile.h"

#include "base/BtkCfgFile.h"
#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "base/BtkText.h"
#include "navdata/VntSituationWriter.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace {
constexpr int lineSize = 512;

// "id = 12": only a whole number is an id; "id = int1" leaves the task without one.
bool readId(const char* line, int& id)
{
    // True means that the line was an "id" line and is used up, even when its value is refused and
    // id keeps its old value.
    std::string text;
    if (!BtkCfgFile::getString(line, "id", text))
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = strtol(text.c_str(), &end, 10);
    // strtol alone is too lenient: it skips leading white space, stops quietly at the "x" of "12x"
    // and gives 0 for empty text. "-5" does pass here, but read drops a task whose id is negative.
    if (text.empty() || *end || errno || value < INT_MIN || value > INT_MAX || isspace(static_cast<unsigned char>(text[0]))) {
        logWarning() << "tasks.dat: id \"" << text << "\" is not a number";
        return true;
    }
    id = static_cast<int>(value);
    return true;
}

// Turn point keys tried before "name": a name line must not match one of them.
const char* const pointKeys[] = {"lat", "lon", "oz", "elev", "radius", "angle1", "angle2"};

// The cast matters: isxdigit is undefined for negative values, which a plain char of a UTF-8 name
// can hold.
bool isHex(char c)
{
    return isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Returns false at the end of the input before the point's "}".
bool readTurnpoint(BtkCfgFile& file, char* line, VntTaskPoint& point)
{
    while (file.getLine(line, lineSize)) {
        std::string name;
        if (BtkCfgFile::getDouble(line, "lat", point.lat) || BtkCfgFile::getDouble(line, "lon", point.lon) ||
            BtkCfgFile::getInt(line, "oz", point.oz) || BtkCfgFile::getDouble(line, "elev", point.elevation) ||
            BtkCfgFile::getDouble(line, "radius", point.radius) ||
            BtkCfgFile::getDouble(line, "angle1", point.angle1) ||
            BtkCfgFile::getDouble(line, "angle2", point.angle2))
            continue;
        // Tried only after all of pointKeys, which is why encodeName has to make sure that no name
        // line matches one of those.
        if (BtkCfgFile::getString(line, "name", name)) {
            point.name = toUtf8(TaskFile::decodeName(name));
            continue;
        }
        if (BtkCfgFile::isBlockEnd(line))
            return true;
    }
    return false;
}

// Returns true only at the task's own "}"; false means that the input ended inside the task or
// inside one of its points.
bool readTask(BtkCfgFile& file, char* line, Task& task)
{
    while (file.getLine(line, lineSize)) {
        if (readId(line, task.id))
            continue;
        if (file.isBlock(line, "turnpoint")) {
            VntTaskPoint point;
            point.autoOrient = 1;
            if (!readTurnpoint(file, line, point))
                return false;
            task.points.push_back(point);
        } else if (BtkCfgFile::isBlockEnd(line)) {
            return true;
        }
    }
    return false;
}
} // namespace

bool TaskFile::read(const std::string& path, std::vector<BtkRefPtr<Task>>& tasks)
{
    logDebug() << "TaskDialog::loadTasks(" << path << ")";
    tasks.clear();
    BtkCfgFile file(path);
    if (!file.is_open() || file.fail()) {
        logError() << "Couldn't load situation file \"" << path << "\"!";
        return false;
    }
    char line[lineSize];
    while (file.getLine(line, lineSize)) {
        if (!file.isBlock(line, "task"))
            continue;
        BtkRefPtr<Task> task(new Task);
        // Tasks completed before this one stay in the list, and read still returns true unless the
        // file reports a read failure below.
        if (!readTask(file, line, *task))
            break; // cut off before its "}"
        if (task->id < 0) {
            std::cerr << "Error: missing task id!" << std::endl;
            continue;
        }
        task->calcSectorAngles();
        tasks.push_back(task);
    }
    // getLine ends the loop in the same way at the end of the file and on a failed read. A failed
    // read discards the tasks already collected, so a caller never gets part of a list as if it
    // were whole.
    if (file.readFailed()) {
        logError() << "Couldn't load situation file \"" << path << "\"!";
        tasks.clear();
        return false;
    }
    return true;
}

// "%XX" stands for a byte the file syntax would change: "%", "#" (a comment), braces
// (blocks), control bytes and white space at either end (cut by the reader); spaces too
// when the name would otherwise read as another key of the point.
std::string TaskFile::encodeName(const std::string& name)
{
    // With allSpaces false, "Hill #2" becomes "Hill %232" and keeps its inner space; with true it
    // becomes "Hill%20%232". A name of one single space is its own edge and becomes "%20" either
    // way.
    auto encoded = [&name](bool allSpaces) {
        std::string out;
        for (size_t i = 0; i < name.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(name[i]);
            const bool edge = (i == 0 || i + 1 == name.size()) && isspace(c);
            if (c < 0x20 || c == 0x7f || c == '%' || c == '#' || c == '{' || c == '}' || edge || (allSpaces && c == ' ')) {
                // Room for "%", two digits and the terminating zero; an unsigned char never needs
                // more than two hex digits.
                char hex[4];
                snprintf(hex, sizeof hex, "%%%02X", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
        return out;
    };
    const std::string plain = encoded(false);
    const std::string line = "      name = " + plain;
    // Tests the finished line with the reader's own matchKey, so the decision to encode the spaces
    // follows the rule that reading applies.
    for (const char* key : pointKeys)
        if (BtkCfgFile::matchKey(line.c_str(), key))
            return encoded(true);
    return plain;
}

// A single pass that never looks at its own output again: the name "%41" is stored as "%2541", and
// "%25" gives back "%" while the "41" after it is copied as it stands. A "%" without two hex
// digits behind it stays as it is, so "50%" is read as "50%".
std::string TaskFile::decodeName(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string TaskFile::text(const std::vector<BtkRefPtr<Task>>& tasks)
{
    std::ostringstream out;
    VntSituationWriter::prepareStream(out);
    for (const BtkRefPtr<Task>& task : tasks) {
        // A task that was created but never got a point is left out, so it is gone after the next
        // load.
        if (!task || task->points.empty())
            continue;
        out << "task {\n";
        out << "   id = " << task->id << "\n";
        VntSituationWriter::writeTurnpoints(out, task->points, "   ", encodeName);
        out << "}\n\n";
    }
    return out.str();
}

bool TaskFile::write(const std::string& path, const std::vector<BtkRefPtr<Task>>& tasks)
{
    logDebug() << "TaskDialog::saveTasks(" << path << ")";
    if (!Btk::writeFileAtomic(path, text(tasks))) {
        logError() << "Failed to open task file: " << path;
        return false;
    }
    return true;
}
