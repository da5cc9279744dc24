// A scripted tracking client: records every call by name and answers from the test's script.
#pragma once

#include "devices/headtracker/VntTrackIRClient.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

// Lets a test run code written against VntTrackIRClient without a tracker. The overrides go
// through answer(), which appends the call's name to the log and looks the same name up in
// results, so log entries and script keys are the same strings. The log belongs to the caller and
// must outlive the client.
class FakeTrackIRClient : public VntTrackIRClient
{
public:
    std::vector<std::string>* calls;
    std::map<std::string, int> results; // call name to its answer, 0 when absent
    std::deque<VntTrackIRData> frames;  // answers of getData; the last one repeats

    explicit FakeTrackIRClient(std::vector<std::string>* callLog) : calls(callLog) {}

    int getSignature(VntTrackIRSignature&) override { return answer("getSignature"); }
    int registerWindowHandle(void*) override { return answer("registerWindowHandle"); }
    int unregisterWindowHandle() override { return answer("unregisterWindowHandle"); }
    int registerProgramProfileID(uint16_t) override { return answer("registerProgramProfileID"); }
    int queryVersion(uint16_t& version) override
    {
        version = 0x0502;
        return answer("queryVersion");
    }
    // The mask is part of the name, in decimal: mask 7 is logged and looked up as "requestData 7",
    // and a bare "requestData" key has no effect.
    int requestData(uint16_t fields) override { return answer("requestData " + std::to_string(fields)); }
    int getData(VntTrackIRData& data) override
    {
        // Without frames, data stays as the caller passed it. A scripted error code still uses up
        // a frame, since the answer is looked up afterwards.
        if (!frames.empty())
            data = frames.front();
        if (frames.size() > 1)
            frames.pop_front();
        return answer("getData");
    }
    int startCursor() override { return answer("startCursor"); }
    int stopCursor() override { return answer("stopCursor"); }
    int reCenter() override { return answer("reCenter"); }
    int startDataTransmission() override { return answer("startDataTransmission"); }
    int stopDataTransmission() override { return answer("stopDataTransmission"); }

private:
    int answer(const std::string& name)
    {
        calls->push_back(name);
        auto found = results.find(name);
        return found == results.end() ? 0 : found->second;
    }
};
