/*
 * Takes a tracking client through its start sequence and turns its frames into a pose divided down
 * to unit scale. init clears the frame bookkeeping and lets startTracker make the client calls;
 * only a complete start sets active. While active is clear, update answers noData and shutdown
 * does nothing. update compares the client's frame signature with the last one taken, so a pose is
 * copied once per frame however often it is asked for.
 */
#include "devices/headtracker/VntTrackIR.h"

#include "devices/headtracker/VntUdpHeadPoseClient.h"

#include <cstdio>

VntTrackIR::VntTrackIR(int port) : client_(std::make_unique<VntUdpHeadPoseClient>(port)) {}

VntTrackIR::VntTrackIR(std::unique_ptr<VntTrackIRClient> client) : client_(std::move(client))
{
    // A null client becomes the base client, which answers noClient to everything, so client_ can
    // be dereferenced everywhere and init returns false.
    if (!client_)
        client_ = std::make_unique<VntTrackIRClient>();
}

VntTrackIR::~VntTrackIR()
{
    shutdown();
}

bool VntTrackIR::init(void* window)
{
    frameSignature = 0;
    staleCount = 0;
    // The client is bound when it is built; no library is looked up or loaded, so there is
    // no binding to report.
    return startTracker(window);
}

bool VntTrackIR::startTracker(void* window)
{
    // A failed window registration or version query is only logged; the profile, cursor and
    // transmission steps below end the start when they fail.
    if (client_->registerWindowHandle(window) != 0)
        fprintf(stderr, "NPClient : Error registering window handle!!\n");
    else
        fprintf(stderr, "NPClient : Window handle registration successful.\n");
    uint16_t version = 0;
    // The high byte is the major number and the low byte the minor: 0x0100 prints as 1.00.
    if (client_->queryVersion(version) != 0)
        fprintf(stderr, "NPClient : Error querying NaturalPoint software version!!\n");
    else
        fprintf(stderr, "NaturalPoint software version is %d.%02d\n", version >> 8, version & 0xFF);
    client_->requestData(requestedFields);
    if (client_->registerProgramProfileID(profileId) != 0) {
        fprintf(stderr, "NPCient : Register Program Profile ID failed!\n");
        return false;
    }
    if (client_->stopCursor() != 0) {
        fprintf(stderr, "NPCient : Error stopping cursor\n");
        return false;
    }
    fprintf(stderr, "Cursor stopped\n");
    if (client_->startDataTransmission() != 0) {
        fprintf(stderr, "NPCient : Error starting data transmission\n");
        return false;
    }
    fprintf(stderr, "Data transmission started\n");
    active = true;
    return true;
}

int VntTrackIR::update()
{
    if (!active)
        return VntTrackIRClient::noData;
    VntTrackIRData data;
    int result = client_->getData(data);
    if (result != 0)
        return result;
    if (data.status != 0)
        return VntTrackIRClient::noData;
    if (data.frameSignature == frameSignature) {
        // Logs at counts 0, 200, 400 and so on, so a paused stream does not write a line on every
        // call; a new frame restarts the count.
        if (staleCount % staleLineEvery == 0)
            fprintf(stderr, "No New Data. Paused or Not Tracking? %u\n", staleCount);
        ++staleCount;
        return VntTrackIRClient::noData;
    }
    frameSignature = data.frameSignature;
    roll = data.roll / 16383.0;
    pitch = data.pitch / 16383.0;
    yaw = data.yaw / 16383.0;
    z = data.z / 16383.0;
    x = data.x / 16383.0;
    y = data.y / 16383.0;
    staleCount = 0;
    return 0;
}

void VntTrackIR::shutdown()
{
    if (!active)
        return;
    client_->stopDataTransmission();
    client_->unregisterWindowHandle();
    active = false;
}
