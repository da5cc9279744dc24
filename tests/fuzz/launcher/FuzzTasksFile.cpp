// A scenery's "tasks.dat", as the launcher's task list reads it: any bytes. The tasks it
// gives are measured and written back, as the list shows and saves them.
#include "fuzz/FuzzUserFolder.h"
#include "base/BtkLogger.h"
#include "launcher/setup/TaskFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        BtkLogger::instance().open("/dev/null", LOG_FATAL, false);
        return true;
    }();
    (void)quiet;
    const std::string path = writeFuzzFile("scenery/demo/tasks.dat", data, size);
    std::vector<BtkRefPtr<Task>> tasks;
    if (!TaskFile::read(path, tasks))
        return 0;
    for (const BtkRefPtr<Task>& task : tasks) {
        (void)task->distance();
        (void)task->getName();
    }
    (void)TaskFile::text(tasks);
    return 0;
}
