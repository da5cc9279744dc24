// What a hostile server sends a player at once: 5,000 thermals of 65 km rising at one point
// and 10,000 announcements of players, in and outside the slots, named in bytes that are
// not UTF-8 ("b\xC0b<i>" for odd i, "p<i>" for even i; the last is "b\xC0b9999", slot 15).
#pragma once

#include "net/protocol/VntNet.h"
#include "net/protocol/VntNetFlight.h"
#include "net/protocol/VntNetSession.h"

#include <string>
#include <vector>

constexpr int hostileThermals = 5000;
constexpr int hostileAnnouncements = 10000;

inline std::vector<VntNetMessage> hostileFlood(double latitude, double longitude)
{
    std::vector<VntNetMessage> messages;
    VntNetThermal huge;
    huge.latitude = latitude;
    huge.longitude = longitude;
    huge.base = 500;
    huge.height = 65535;
    huge.radius = 65535;
    huge.strength = 2.5;
    huge.extra = 1;
    huge.lifetime = 65535;
    huge.birthTime = -1;
    for (int i = 0; i < hostileThermals; ++i) {
        messages.emplace_back();
        writeThermal(messages.back(), huge);
    }
    for (int i = 0; i < hostileAnnouncements; ++i) {
        VntNetAircraftInfo info;
        info.playerId = uint8_t(i % 256);
        info.aircraftId = "vt-trainer";
        info.nickName = i % 2 ? "b\xC0" "b" + std::to_string(i) : "p" + std::to_string(i);
        info.pilotName = "\xC8\xEB\xFC\xFF"; // Windows-1251
        info.registration = "D-\xFF";
        info.competitionId = "\xFE";
        messages.emplace_back();
        writeAircraftInfo(messages.back(), VntNet::NEW_AIRCRAFT, info);
    }
    return messages;
}
