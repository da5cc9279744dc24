/*
 * Runs VntTrackIR against a fake client that records each call by name and answers with prepared
 * frames or result codes. init() makes the client calls that start the tracking, update() reads a
 * frame and scales it into the pose fields, and shutdown() stops the transmission. From update(),
 * 0 means a new pose was taken and 5 that there was none; an error from the client comes back as
 * it is. The frame signature tells a new frame from a repeated one.
 */
#include "devices/headtracker/VntTrackIR.h"

#include "FakeTrackIRClient.h"

#include <gtest/gtest.h>

namespace {

// Full scale is 16383, so the fixed values come out as simple fractions: roll 0.1, x 1, y -0.5.
// Pitch is derived from yaw, so one argument checks two axes.
VntTrackIRData frame(uint16_t signature, float yaw, uint16_t status = 0)
{
    VntTrackIRData data;
    data.status = status;
    data.frameSignature = signature;
    data.yaw = yaw;
    data.pitch = -yaw / 2;
    data.roll = 1638.3f;
    data.x = 16383.0f;
    data.y = -8191.5f;
    data.z = 0.0f;
    return data;
}

struct Tracker
{
    // Declared before the tracker and so destroyed after it, because the fake client holds a
    // pointer to this list.
    std::vector<std::string> calls;
    FakeTrackIRClient* client = nullptr;
    std::unique_ptr<VntTrackIR> tracker;

    Tracker()
    {
        auto fake = std::make_unique<FakeTrackIRClient>(&calls);
        // Taken before the move, which leaves the unique_ptr empty. The pointer is valid while the
        // tracker owns the client.
        client = fake.get();
        tracker = std::make_unique<VntTrackIR>(std::move(fake));
    }
};

} // namespace

TEST(VntTrackIR, StartsInTheFixedOrderAndStopsOnShutdown)
{
    Tracker t;
    ASSERT_TRUE(t.tracker->init(nullptr));
    EXPECT_TRUE(t.tracker->active);
    const std::vector<std::string> start = {"registerWindowHandle", "queryVersion", "requestData 119",
                                            "registerProgramProfileID", "stopCursor", "startDataTransmission"};
    EXPECT_EQ(t.calls, start);
    t.calls.clear();
    t.tracker->shutdown();
    EXPECT_FALSE(t.tracker->active);
    // A second shutdown must make no further calls, as the list below shows.
    t.tracker->shutdown();
    EXPECT_EQ(t.calls, (std::vector<std::string>{"stopDataTransmission", "unregisterWindowHandle"}));
}

TEST(VntTrackIR, FailedStartStepsLeaveTheTrackerInactive)
{
    struct Case { const char* failing; bool started; size_t callsMade; };
    // Errors from the first three steps are ignored and all six calls are made. An error from a
    // later step ends init() there: the profile step is the fourth, so four calls.
    const Case cases[] = {
        {"registerWindowHandle", true, 6},      {"queryVersion", true, 6},
        {"requestData 119", true, 6},           {"registerProgramProfileID", false, 4},
        {"stopCursor", false, 5},               {"startDataTransmission", false, 6},
    };
    for (const Case& c : cases) {
        Tracker t;
        t.client->results[c.failing] = 7;
        EXPECT_EQ(t.tracker->init(nullptr), c.started) << c.failing;
        EXPECT_EQ(t.tracker->active, c.started) << c.failing;
        EXPECT_EQ(t.calls.size(), c.callsMade) << c.failing;
        if (!c.started) {
            EXPECT_EQ(t.tracker->update(), 5) << c.failing;
        }
    }
}

TEST(VntTrackIR, ClientWithoutCallsAnswersNoClient)
{
    VntTrackIR tracker(std::make_unique<VntTrackIRClient>());
    EXPECT_FALSE(tracker.init(nullptr));
    EXPECT_EQ(tracker.update(), 5);
    VntTrackIRClient bare;
    VntTrackIRData data;
    // The base client answers 4 to these calls, while the tracker built on it reports 5.
    EXPECT_EQ(bare.getData(data), 4);
    EXPECT_EQ(bare.reCenter(), 4);
    EXPECT_EQ(bare.startCursor(), 4);
}

TEST(VntTrackIR, NewFramesAreTakenAndScaled)
{
    Tracker t;
    t.client->frames = {frame(1, 8191.5f)};
    ASSERT_TRUE(t.tracker->init(nullptr));
    ASSERT_EQ(t.tracker->update(), 0);
    EXPECT_DOUBLE_EQ(t.tracker->yaw, 0.5);
    EXPECT_DOUBLE_EQ(t.tracker->pitch, -0.25);
    // Not exact like the others, because 1638.3 has no exact float value.
    EXPECT_NEAR(t.tracker->roll, 0.1, 1e-7);
    EXPECT_DOUBLE_EQ(t.tracker->x, 1.0);
    EXPECT_DOUBLE_EQ(t.tracker->y, -0.5);
    EXPECT_DOUBLE_EQ(t.tracker->z, 0.0);
    EXPECT_EQ(t.tracker->frameSignature, 1u);
}

TEST(VntTrackIR, StatusOrErrorKeepsThePose)
{
    Tracker t;
    // The second frame has a new signature but a nonzero status, so it must be refused.
    t.client->frames = {frame(1, 8191.5f), frame(2, 100.0f, 1), frame(3, 200.0f)};
    ASSERT_TRUE(t.tracker->init(nullptr));
    ASSERT_EQ(t.tracker->update(), 0);
    EXPECT_EQ(t.tracker->update(), 5); // not tracking
    EXPECT_DOUBLE_EQ(t.tracker->yaw, 0.5);
    t.client->results["getData"] = 9;
    EXPECT_EQ(t.tracker->update(), 9); // the client's error comes back unchanged
    EXPECT_DOUBLE_EQ(t.tracker->yaw, 0.5);
    EXPECT_EQ(t.tracker->frameSignature, 1u);
}

TEST(VntTrackIR, StaleFramesWriteALineEvery200Reads)
{
    Tracker t;
    t.client->frames = {frame(1, 8191.5f)};
    ASSERT_TRUE(t.tracker->init(nullptr));
    ASSERT_EQ(t.tracker->update(), 0);
    testing::internal::CaptureStderr();
    // A line is written when the count before the read is a multiple of 200, so 401 reads give
    // lines at 0, 200 and 400.
    for (int i = 0; i < 401; ++i)
        ASSERT_EQ(t.tracker->update(), 5);
    std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines, "No New Data. Paused or Not Tracking? 0\n"
                     "No New Data. Paused or Not Tracking? 200\n"
                     "No New Data. Paused or Not Tracking? 400\n");
    EXPECT_EQ(t.tracker->staleCount, 401u);
    EXPECT_DOUBLE_EQ(t.tracker->yaw, 0.5);
    // Only the signature has to differ for the frame to be taken and the stale count to return to
    // zero.
    t.client->frames = {frame(2, 0.0f)};
    EXPECT_EQ(t.tracker->update(), 0);
    EXPECT_EQ(t.tracker->staleCount, 0u);
}
