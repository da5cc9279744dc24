// Server messages into the flight screen's real multiplayer session on the demo flight: each
// input is one message handled as the session's tick hands it over, then the session ticks
// so that joined players' loaders finish and remote aircraft move on their states.
#include "net/MultiplayerTestSupport.h"

#include "base/BtkLogger.h"

#include <cstdint>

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
    session->handle(data, size);
    return 0;
}
