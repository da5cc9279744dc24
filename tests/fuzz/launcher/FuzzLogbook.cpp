// "logbook.dat" of the user folder, as the launcher's logbook page loads it: any bytes.
// The rows it takes are totalled and saved back, as the page does.
#include "fuzz/FuzzUserFolder.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "launcher/analysis/LogBook.h"

#include <QApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        BtkLogger::instance().open("/dev/null", LOG_FATAL, false);
        Btk::userDir = fuzzFolder().path();
        setenv("QT_QPA_PLATFORM", "offscreen", 0); // the smoke run gives it a display
        static int argc = 1;
        static char name[] = "fuzz_logbook";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives until the process ends
        return true;
    }();
    (void)ready;
    writeFuzzFile("logbook.dat", data, size);
    LogBook book;
    if (book.load())
        book.save();
    return 0;
}
