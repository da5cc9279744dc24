// The product's device lists, asked for real: SDL2's display modes of the virtual display
// and OpenAL Soft's devices with its null backend (chosen before OpenAL first starts).
#include "launcher/settings/DisplayModeProvider.h"
#include "launcher/settings/SoundDeviceProvider.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

TEST(DeviceProviders, OpenALListsItsDevicesThroughTheEnumerateAllExtension)
{
    TempDir dir;
    const std::string config = dir.write("alsoft.conf", "[general]\ndrivers = null\n");
    setenv("ALSOFT_CONF", config.c_str(), 1);
    SoundDeviceList list = SoundDeviceProvider::current().devices();
    EXPECT_EQ(list.enumeration, SoundDeviceList::All);
    ASSERT_TRUE(list.listed);
    ASSERT_FALSE(list.names.empty());
    for (const std::string& name : list.names)
        EXPECT_FALSE(name.empty());
    // Asking again gives the same list: the toolkit may already be initialised.
    EXPECT_EQ(SoundDeviceProvider::current().devices().names, list.names);
}

TEST(DeviceProviders, SdlListsTheVirtualDisplaysModeAsThirtyTwoBits)
{
    std::vector<DisplayMode> modes = DisplayModeProvider::current().modes();
    ASSERT_FALSE(modes.empty());
    EXPECT_TRUE(std::any_of(modes.begin(), modes.end(),
                            [](const DisplayMode& mode) { return mode.depth == 32 && mode.width >= 640; }));
    for (const DisplayMode& mode : modes) {
        EXPECT_GT(mode.width, 0);
        EXPECT_GT(mode.height, 0);
    }
}
