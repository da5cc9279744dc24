#include "launcher/setup/TaskFile.h"

#include "base/BtkCfgFile.h"
#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "base/BtkText.h"
#include "navdata/VntSituationWriter.h"

#include <iostream>
#include <sstream>

namespace {
constexpr int lineSize = 512;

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
        if (BtkCfgFile::getString(line, "name", name)) {
            point.name = toUtf8(name);
            continue;
        }
        if (BtkCfgFile::isBlockEnd(line))
            return true;
    }
    return false;
}

bool readTask(BtkCfgFile& file, char* line, Task& task)
{
    while (file.getLine(line, lineSize)) {
        if (BtkCfgFile::getInt(line, "id", task.id))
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
        if (!readTask(file, line, *task))
            break; // cut off before its "}"
        if (task->id < 0) {
            std::cerr << "Error: missing task id!" << std::endl;
            continue;
        }
        task->calcSectorAngles();
        tasks.push_back(task);
    }
    if (file.readFailed()) {
        logError() << "Couldn't load situation file \"" << path << "\"!";
        tasks.clear();
        return false;
    }
    return true;
}

std::string TaskFile::text(const std::vector<BtkRefPtr<Task>>& tasks)
{
    std::ostringstream out;
    VntSituationWriter::prepareStream(out);
    for (const BtkRefPtr<Task>& task : tasks) {
        if (!task || task->points.empty())
            continue;
        out << "task {\n";
        out << "   id = " << task->id << "\n";
        VntSituationWriter::writeTurnpoints(out, task->points, "   ");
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
