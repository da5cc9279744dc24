/*
 * Checks through the VntJoystickInput interface how a mapping file and the connected sticks
 * together decide what readConfig(), enabled and isAxisBound() report.
 */
#include "devices/joystick/VntJoystickDevice.h"

#include "base/BtkApplicationPaths.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

const char* const aileronFile = R"(device {
   name = Test Stick
   axis {
       func = ailerons
       id   = 0
   }
}
)";

} // namespace

// The flight screen asks the interface whether a configured device is connected and which
// axes are bound (an unbound rudder is coordinated).
TEST(JoystickDevice, MappingDecidesEnabledAndBoundAxes)
{
    struct Case
    {
        const char* name;
        bool file, stick, read, enabled, aileronsBound;
    };
    // A readable file is enough for readConfig() to succeed, but enabled and the aileron binding
    // also need a connected stick of the file's name.
    const Case cases[] = {
        {"connected stick", true, true, true, true, true},
        {"stick not connected", true, false, true, false, false},
        {"no mapping file", false, true, false, false, false},
    };
    // readConfig() takes no path here, so each case redirects this global to its own temporary
    // folder. The loop uses only non-fatal checks, so a failed one still reaches the restore at
    // the end.
    const std::string savedUserDir = Btk::userDir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir user;
        if (c.file)
            user.write("joystick.dat", aileronFile);
        Btk::userDir = user.path();
        LogCapture log;
        VntJoystickDevice device;
        if (c.stick) {
            auto stick = std::make_unique<GngJoystick>();
            stick->productName = "Test Stick";
            stick->axes.resize(GngJoystick::axisRecords);
            device.joystick.devices.devices.push_back(std::move(stick));
        }
        VntJoystickInput& input = device;
        EXPECT_EQ(input.readConfig(), c.read);
        EXPECT_EQ(input.enabled, c.enabled);
        EXPECT_EQ(input.isAxisBound(0), c.aileronsBound);
        EXPECT_FALSE(input.isAxisBound(VntJoystickInput::rudderSlot));
        EXPECT_FALSE(input.isAxisBound(-1));
    }
    Btk::userDir = savedUserDir;
}
