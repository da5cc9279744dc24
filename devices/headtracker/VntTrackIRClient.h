// The twelve calls the head-tracker reader makes of a tracking client. Every call answers
// 0 on success; a client that does not provide a call answers 4 (no client), as the base
// class does for all of them.
#pragma once

#include <cstdint>

struct VntTrackIRSignature
{
    char dllSignature[200] = {};
    char appSignature[200] = {};
};

struct VntTrackIRData
{
    uint16_t status = 0; // 0: tracking delivers data
    uint16_t frameSignature = 0;
    uint32_t ioData = 0;
    // Rotations and translations on the -16383..16383 scale.
    float roll = 0, pitch = 0, yaw = 0;
    float x = 0, y = 0, z = 0;
};

class VntTrackIRClient
{
public:
    static constexpr int noClient = 4;
    static constexpr int noData = 5;

    virtual ~VntTrackIRClient() = default;

    virtual int getSignature(VntTrackIRSignature& signature);
    virtual int registerWindowHandle(void* window);
    virtual int unregisterWindowHandle();
    virtual int registerProgramProfileID(uint16_t profile);
    virtual int queryVersion(uint16_t& version);
    virtual int requestData(uint16_t fields);
    virtual int getData(VntTrackIRData& data);
    virtual int startCursor();
    virtual int stopCursor();
    virtual int reCenter();
    virtual int startDataTransmission();
    virtual int stopDataTransmission();
};
