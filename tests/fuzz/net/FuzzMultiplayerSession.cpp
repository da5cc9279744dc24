// Server messages into the flight screen's real multiplayer session on the demo flight: each
// input is one message handled as the session's tick hands it over, then the session ticks
// so that joined players' loaders finish and remote aircraft move on their states.
#include "net/MultiplayerTestSupport.h"

#include "base/BtkLogger.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

// The tests' multiplayer flight, used outside a test run.
struct Session : MultiplayerFlight
{
    void TestBody() override {}
    bool start()
    {
        SetUpTestSuite();
        SetUp();
        return join();
    }
    void handle(const uint8_t* data, size_t size)
    {
        VntNetMessage message(data, size);
        message.rewind();
        flight->handleMessage(message);
        if (!session().loaders().empty())
            waitForLoaders();
        step(0.1);
    }
    const std::string& userFolder() const { return user.path(); }
};

// The session lives as long as the process and is never torn down, but its user folder
// goes when the process ends.
struct FolderAtExit
{
    std::string path;
    ~FolderAtExit()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Session* session = [] {
        auto* made = new Session; // lives until the process ends
        if (!made->start())
            abort();
        BtkLogger::instance().open("/dev/null", LOG_FATAL, false);
        return made;
    }();
    static FolderAtExit folder{session->userFolder()};
    session->handle(data, size);
    return 0;
}
