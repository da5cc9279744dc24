#include "devices/headtracker/VntHeadTrackerDevice.h"

#include "FakeTrackIRClient.h"

#include <gtest/gtest.h>

namespace {

VntTrackIRData frame(uint16_t signature, float yaw, float x)
{
    VntTrackIRData data;
    data.frameSignature = signature;
    data.yaw = yaw;
    data.x = x;
    return data;
}

} // namespace

// The flight screen reads the pose from the interface: a new frame is copied out, a stale
// one leaves the last pose, and shutting down ends the tracking.
TEST(HeadTrackerDevice, NewFramesReachTheFlightScreensPose)
{
    std::vector<std::string> calls;
    auto client = std::make_unique<FakeTrackIRClient>(&calls);
    client->frames = {frame(1, 16383.0f, -8191.5f), frame(1, 0.0f, 0.0f), frame(2, -16383.0f, 0.0f)};
    VntHeadTrackerDevice device(std::move(client));
    VntHeadTracker& tracker = device;

    ASSERT_TRUE(tracker.init(nullptr));
    EXPECT_FALSE(tracker.active) << "started, but no pose yet";
    EXPECT_EQ(tracker.update(), 0);
    EXPECT_TRUE(tracker.active);
    EXPECT_DOUBLE_EQ(tracker.yaw, 1.0);
    EXPECT_DOUBLE_EQ(tracker.x, -0.5);
    EXPECT_EQ(tracker.update(), VntTrackIRClient::noData); // the same frame again
    EXPECT_DOUBLE_EQ(tracker.yaw, 1.0);
    EXPECT_EQ(tracker.update(), 0);
    EXPECT_DOUBLE_EQ(tracker.yaw, -1.0);
    tracker.shutdown();
    EXPECT_FALSE(tracker.active);
    EXPECT_EQ(tracker.update(), VntTrackIRClient::noData);
}

// A tracker bound but silent (no frame, or frames that say they are not tracking) must
// not take the cockpit view from the pilot; its first real frame does.
TEST(HeadTrackerDevice, ActiveOnlyFromTheFirstPose)
{
    std::vector<std::string> calls;
    auto client = std::make_unique<FakeTrackIRClient>(&calls);
    VntTrackIRData silent;
    silent.status = 1;
    client->frames = {silent, silent, frame(1, 16383.0f, 0.0f), frame(1, 16383.0f, 0.0f)};
    VntHeadTrackerDevice device(std::move(client));
    ASSERT_TRUE(device.init(nullptr));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(device.update(), VntTrackIRClient::noData);
        EXPECT_FALSE(device.active) << i;
    }
    EXPECT_EQ(device.update(), 0);
    EXPECT_TRUE(device.active);
    EXPECT_EQ(device.update(), VntTrackIRClient::noData); // a stale frame keeps it tracking
    EXPECT_TRUE(device.active);
    device.shutdown();
    EXPECT_FALSE(device.active);
}

TEST(HeadTrackerDevice, RefusedProfileLeavesItInactive)
{
    std::vector<std::string> calls;
    auto client = std::make_unique<FakeTrackIRClient>(&calls);
    client->results["registerProgramProfileID"] = 1;
    client->frames = {frame(1, 16383.0f, 0.0f)};
    VntHeadTrackerDevice device(std::move(client));
    EXPECT_FALSE(device.init(nullptr));
    EXPECT_FALSE(device.active);
    EXPECT_EQ(device.update(), VntTrackIRClient::noData);
    EXPECT_DOUBLE_EQ(device.yaw, 0.0);
}
