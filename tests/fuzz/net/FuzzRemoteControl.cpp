// The remote-control port's byte stream as another program sends it, cut into lines by the
// listener and run as command words by a flight screen, as after every step.
#include "sim/FlightInputFixture.h"

#include "base/BtkLogger.h"
#include "net/links/VntRemoteControl.h"

#include <cstdint>

namespace {

// The tests' flight screen for input, used outside a test run.
struct Commands : FlightInput
{
    void TestBody() override {}
    void start()
    {
        SetUpTestSuite();
        SetUp();
    }
    void run(const uint8_t* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            listener.addBytes(char(data[i]));
        while (listener.pendingLines() > 0)
            flight->command(listener.popLine());
    }
    VntRemoteControl listener{VntRemoteControl::modeOf("TCP"), 0};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Commands* commands = [] {
        auto* made = new Commands; // lives until the process ends
        made->start();
        BtkLogger::instance().open("/dev/null", LOG_FATAL, false);
        return made;
    }();
    commands->run(data, size);
    return 0;
}
