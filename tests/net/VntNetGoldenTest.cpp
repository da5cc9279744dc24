// Every message against a byte vector written out by hand: the writer must produce it, the
// reader must take all of it, and every shorter packet must be refused at the field it cuts
// (AddressSanitizer watches that nothing past the end is read). Only the tails the protocol
// makes optional may be missing.
#include "base/BtkValueRanges.h"
#include "net/protocol/VntNetFlight.h"
#include "net/protocol/VntNetSession.h"

#include "NetTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// One field of the message body, in wire order. Its size is the number of bytes it takes in this
// particular vector, so a string counts its closing zero: "Ann" is 4 bytes and an empty string is
// 1.
struct Field
{
    const char* name; // as the log names it: "missing <name>", or "parse task failed"
    size_t size;
};

// One row of the table the tests walk: the bytes, their division into fields, and a writer and
// reader for the same values. The three must agree, since the tests use the sizes to predict which
// field a cut packet fails on.
struct Golden
{
    std::string name;
    std::string hex;
    // The sizes plus 1 for the opcode add up to the length of the vector, or to optionalFrom where
    // a tail may be missing. CONNECT_OK lists 1+1+1+4 bytes, which with the opcode gives its
    // optionalFrom of 8.
    std::vector<Field> fields; // after the opcode
    // Gets an empty message and writes all of it, opcode included, since the result is compared
    // with the whole vector.
    std::function<void(VntNetMessage&)> write;
    // Reads after the opcode; checks the values when `check` is set.
    std::function<bool(VntNetMessage&, bool check)> read;
    // Counted in bytes from the start of the packet, so the opcode is included. Any prefix from
    // this length upward has to read successfully; a shorter one has to fail.
    size_t optionalFrom = 0; // prefixes at least this long read; 0 for none
};

// Stands in for a field name wherever a task is sent, because a cut task is logged with this text
// and no "missing". The cut test recognises it by comparing pointers, so table rows must use TASK
// itself and not a second literal with the same words.
const char* TASK = "parse task failed";

VntTaskPoint sectorPoint()
{
    VntTaskPoint point;
    point.lat = 47;
    point.lon = 8;
    point.elevation = 500.7;
    point.oz = VntTaskPoint::SECTOR;
    point.radius = 505;
    point.angle1 = 90.9;
    point.angle2 = 45;
    point.name = "A";
    return point;
}

VntTaskPoint linePoint()
{
    VntTaskPoint point;
    point.lat = 47;
    point.lon = 8;
    point.elevation = 500;
    point.oz = VntTaskPoint::LINE;
    point.radius = 1000;
    point.angle1 = 180;
    // The value 33 must not show up in the bytes. The reader is expected to give 180 for this
    // angle instead, so a writer or reader that passed it through would be noticed.
    point.angle2 = 33; // a line carries no second angle
    return point;
}

// Fills every winch field, so the winch branch of the launch block is written in full: cable
// length and direction as two-byte integers, the position and altitude as four-byte floats, and
// the model as a string.
VntNetLaunch winchLaunch()
{
    VntNetLaunch launch;
    launch.startMethod = START_WINCH;
    launch.cableLength = 1000;
    launch.winchModel = "W";
    launch.winchLatitude = 47;
    launch.winchLongitude = 8;
    launch.winchAltitude = 500;
    launch.winchDirection = 270;
    return launch;
}

// Roll, pitch and both angular vectors are not set here, and the vector expects zero bytes for
// them. The state is shared by the aircraft and towplane messages, which differ only in their
// opcode.
VntNetState sampleState()
{
    VntNetState state;
    state.playerId = 3;
    state.time = 43200;
    state.latitude = 47;
    state.longitude = 8;
    state.altitude = 500;
    state.heading = M_PI;
    // A vector travels as a two-byte length and three two-byte direction parts. This one has
    // length 5, sent as 1000, and direction 0.6, 0.8, 0, sent as 19660, 26213 and 0 after scaling
    // by 32767 and dropping the fraction.
    state.velocity = {3, 4, 0};
    // Length 2 is also sent as 1000, so acceleration uses a finer step than velocity: 500 to the
    // unit against 200. The sign lives in the direction, where -1 is sent as -32767 (01 80).
    state.acceleration = {0, 0, -2};
    state.controls = {-1, 0, 1, 0, 1, 0.5};
    state.flags = STATE_GEAR_DOWN | STATE_CANOPY_CLOSED | STATE_HOOKED;
    return state;
}

// The 60 bytes after the opcode. The opcode is left out so that both state messages can put their
// own in front.
const char* STATE_HEX =
    "03 00 C0 28 47 00 00 3C 42 00 00 00 41 00 00 FA 43 00 00 00 00 FF 7F "
    "E8 03 CC 4C 65 66 00 00 00 00 00 00 00 00 00 00 E8 03 00 00 00 00 01 80 "
    "00 00 00 00 00 00 00 00 81 0F 7F 0F 19";

// These sizes add up to 60. Each vector counts as a single field of 8 bytes, so a cut anywhere
// inside it, even between two components, has to be reported under the vector's name.
std::vector<Field> stateFields()
{
    return {{"player ID", 1}, {"time", 4},     {"latitude", 4}, {"longitude", 4},  {"altitude", 4},
            {"roll", 2},      {"pitch", 2},    {"heading", 2},  {"velocity", 8},   {"angular velocity", 8},
            {"acceleration", 8}, {"angular acceleration", 8}, {"controls", 4}, {"flags", 1}};
}

// Reads a state for either opcode and returns the reader's verdict. The values are looked at only
// after a successful read and only when asked, so cut packets produce no value failures of their
// own.
bool readStateChecked(VntNetMessage& message, uint8_t opcode, bool check)
{
    VntNetState state;
    if (!readState(message, opcode, state))
        return false;
    if (check) {
        EXPECT_EQ(state.playerId, 3);
        EXPECT_EQ(state.time, 43200);
        EXPECT_EQ(state.latitude, 47);
        EXPECT_EQ(state.altitude, 500);
        // Angles are sent in steps of pi/32767, about 0.000096, so one step of rounding still fits
        // the tolerance.
        EXPECT_NEAR(state.heading, M_PI, 1e-4);
        // Direction parts lose their fraction when sent: 19660 / 32767 * 5 gives about 2.99997 and
        // not 3, hence a tolerance and no exact comparison.
        EXPECT_NEAR(state.velocity.x, 3, 1e-3);
        EXPECT_NEAR(state.velocity.y, 4, 1e-3);
        EXPECT_NEAR(state.acceleration.z, -2, 1e-3);
        EXPECT_EQ(state.controls.aileron, -1);
        EXPECT_EQ(state.controls.elevator, 0);
        EXPECT_EQ(state.controls.rudder, 1);
        EXPECT_EQ(state.controls.throttle, 1);
        // The airbrakes travel in fifteenths. The 0.5 that was set is 7.5 steps, which is cut to
        // 7, so 7/15 or about 0.467 comes back.
        EXPECT_NEAR(state.controls.airbrakes, 7 / 15.0, 1e-12);
        EXPECT_EQ(state.flags, STATE_GEAR_DOWN | STATE_CANOPY_CLOSED | STATE_HOOKED);
    }
    return true;
}

// Builds the table afresh on each call. A row added here is picked up by the round-trip test and
// the cut test without further work; the fixed-size test checks only the rows it names.
std::vector<Golden> goldens()
{
    std::vector<Golden> all;
    all.push_back({"LOGIN", "03 01 08 78 56 34 12 41 6E 6E 00 41 00",
                   {{"major version", 1}, {"minor version", 1}, {"machine ID", 4}, {"pilot name", 4}, {"nick name", 2}},
                   [](VntNetMessage& m) {
                       // The version is left at what the record or writer supplies, yet the vector
                       // demands 01 08 after the opcode. A change of protocol version therefore
                       // has to be carried into this row and into SERVER_INFO.
                       VntNetLogin login;
                       // Integers go out low byte first, so this number appears as 78 56 34 12.
                       login.machineId = 0x12345678;
                       login.pilotName = "Ann";
                       login.nickName = "A";
                       writeLogin(m, login);
                   },
                   [](VntNetMessage& m, bool check) {
                       VntNetLogin login;
                       if (!readLogin(m, login))
                           return false;
                       if (check) {
                           EXPECT_EQ(login.versionMajor, 1);
                           EXPECT_EQ(login.versionMinor, 8);
                           EXPECT_EQ(login.machineId, 0x12345678u);
                           EXPECT_EQ(login.pilotName, "Ann");
                           EXPECT_EQ(login.nickName, "A");
                       }
                       return true;
                   }});
    // The longest fixed part of the table. The airport name is not set and takes only its closing
    // zero, and the empty task takes only its zero count, which is why both have size 1.
    all.push_back({"SERVER_INFO",
                   "0D 01 08 05 23 07 0E 00 C0 28 47 44 00 00 32 37 00 FA 00 2C 01 DC 05 08 07 28 00 05 00 0E 01 "
                   "01 E8 03 FA 00 50 00 A0 8C 00 00 01 B0 04 00 00 00 48 69 00",
                   {{"major version", 1}, {"minor version", 1}, {"player ID", 1}, {"server flags", 1}, {"month", 1},
                    {"day", 1}, {"server time", 4}, {"scenery", 2}, {"airport", 1}, {"runway", 3},
                    {"thermal strength", 2}, {"thermal radius", 2}, {"thermal ceiling", 2}, {"cloud base", 2},
                    {"max thermals", 2}, {"wind strength", 2}, {"wind direction", 2}, {"wind layer count", 1},
                    {"wind layer altitude", 2}, {"wind layer direction", 2}, {"wind layer strength", 2},
                    {"start gate time", 4}, {"regatta start", 1}, {"start gate altitude", 4}, {TASK, 1},
                    {"MOTD", 3}},
                   [](VntNetMessage& m) {
                       VntNetServerInfo info;
                       info.playerId = 5;
                       info.serverFlags = 0x23;
                       info.month = 7;
                       info.day = 14;
                       info.serverTime = 43200;
                       info.sceneryId = "D";
                       info.runway = "27";
                       // Sent in hundredths as a two-byte integer: 2.5 becomes 250, or FA 00. The
                       // thermal message further down sends its strength in tenths in a single
                       // byte, so the two must not share a scale.
                       info.thermalStrength = 2.5;
                       info.thermalRadius = 300;
                       info.thermalCeiling = 1500;
                       info.cloudBase = 1800;
                       info.maxThermals = 40;
                       info.windStrength = 5;
                       info.windDirection = 270;
                       // One layer of altitude 1000, direction 250 and strength 8. The layer's
                       // strength is sent in tenths (80, or 50 00), while the general wind
                       // strength of 5 above goes out as plain 5.
                       info.windLayers = {{1000, 250, 8}};
                       info.startGateTime = 36000;
                       info.regattaStart = 1;
                       info.startGateAltitude = 1200;
                       info.motd = "Hi";
                       writeServerInfo(m, info);
                   },
                   [](VntNetMessage& m, bool check) {
                       VntNetServerInfo info;
                       if (!readServerInfo(m, info))
                           return false;
                       if (check) {
                           EXPECT_EQ(info.playerId, 5);
                           EXPECT_EQ(info.serverFlags, 0x23);
                           EXPECT_EQ(info.day, 14);
                           EXPECT_EQ(info.runway, "27");
                           EXPECT_DOUBLE_EQ(info.thermalStrength, 2.5);
                           EXPECT_EQ(info.maxThermals, 40);
                           EXPECT_EQ(info.windLayers.size(), 1u);
                           // The size has to be settled before element 0 is touched. An ASSERT
                           // macro cannot be used here, because it returns void and the lambda
                           // returns bool; returning false makes the caller's check fail instead.
                           if (info.windLayers.size() != 1)
                               return false;
                           EXPECT_DOUBLE_EQ(info.windLayers[0].strength, 8);
                           EXPECT_EQ(info.startGateTime, 36000);
                           EXPECT_EQ(info.startGateAltitude, 1200);
                           EXPECT_TRUE(info.task.empty());
                           EXPECT_EQ(info.motd, "Hi");
                       }
                       return true;
                   }});
    // Covers the aerotow branch of the launch block, which sends a rope length and a towplane
    // after the start method, and a task with one sector. The task takes 20 bytes: 1 for the
    // count, 17 for the point's numbers and 2 for its name.
    all.push_back({"CONNECT (aerotow, sector task)",
                   "01 78 56 34 12 03 54 00 00 00 01 3C 00 50 00 "
                   "01 00 00 3C 42 00 00 00 41 F4 01 01 32 00 5A 00 2D 00 41 00",
                   {{"machine ID", 4}, {"player ID", 1}, {"aircraft ID", 2}, {"registration", 1},
                    {"competition ID", 1}, {"start method", 1}, {"tow rope length", 2}, {"towplane", 2}, {TASK, 20}},
                   [](VntNetMessage& m) {
                       VntNetConnect connect;
                       connect.machineId = 0x12345678;
                       connect.playerId = 3;
                       connect.aircraftId = "T";
                       connect.launch.startMethod = START_AEROTOW;
                       // Sent as a whole number with the fraction dropped, so 60.9 is written as
                       // 60 (3C 00) and read back as 60.
                       connect.launch.ropeLength = 60.9;
                       connect.launch.towplaneId = "P";
                       connect.task = {sectorPoint()};
                       writeConnect(m, connect);
                   },
                   [](VntNetMessage& m, bool check) {
                       VntNetConnect connect;
                       if (!readConnect(m, connect))
                           return false;
                       if (check) {
                           EXPECT_EQ(connect.playerId, 3);
                           EXPECT_EQ(connect.aircraftId, "T");
                           EXPECT_EQ(connect.launch.startMethod, START_AEROTOW);
                           EXPECT_EQ(connect.launch.ropeLength, 60);
                           EXPECT_EQ(connect.launch.towplaneId, "P");
                           EXPECT_EQ(connect.task.size(), 1u);
                           if (connect.task.size() != 1)
                               return false;
                           const VntTaskPoint& p = connect.task[0];
                           EXPECT_EQ(p.lat, 47);
                           EXPECT_EQ(p.lon, 8);
                           EXPECT_EQ(p.elevation, 500);
                           EXPECT_EQ(p.oz, VntTaskPoint::SECTOR);
                           EXPECT_EQ(p.radius, 500);
                           EXPECT_EQ(p.angle1, 90);
                           EXPECT_EQ(p.angle2, 45);
                           // No maximum altitude is in the packet. The reader has to hand back a
                           // point holding this value all the same.
                           EXPECT_EQ(p.maxAltitude, 99999);
                           EXPECT_EQ(p.name, "A");
                       }
                       return true;
                   }});
    // The codec byte and the two-byte channel follow the server time but are missing from the
    // field list, because a packet without them is still valid. From 8 bytes on, every prefix must
    // be accepted.
    all.push_back({"CONNECT_OK", "A0 FF 07 0E 00 C0 28 47 00 DA 00",
                   {{"server flags", 1}, {"month", 1}, {"day", 1}, {"server time", 4}},
                   [](VntNetMessage& m) {
                       VntNetConnectOk ok;
                       ok.serverFlags = 255;
                       ok.month = 7;
                       ok.day = 14;
                       ok.serverTime = 43200;
                       ok.voiceCodec = 0;
                       ok.channel = 218;
                       writeConnectOk(m, ok);
                   },
                   [](VntNetMessage& m, bool check) {
                       VntNetConnectOk ok;
                       if (!readConnectOk(m, ok))
                           return false;
                       if (check) {
                           EXPECT_EQ(ok.serverFlags, 255);
                           EXPECT_EQ(ok.month, 7);
                           EXPECT_EQ(ok.day, 14);
                           EXPECT_EQ(ok.serverTime, 43200);
                           // The codec is 0 here, so its value alone could not tell a codec that
                           // was sent from one that was missing. The flag carries that difference.
                           EXPECT_TRUE(ok.hasVoiceCodec);
                           EXPECT_TRUE(ok.hasChannel);
                           EXPECT_EQ(ok.channel, 218);
                       }
                       return true;
                   },
                   8});
    // Covers the winch branch of the launch block and a line in the task. The point takes 16 bytes
    // with an empty name, two fewer for the missing second angle and one fewer for the name than
    // the sector in CONNECT; with the count that makes 17.
    all.push_back({"EXISTING_AIRCRAFT (winch, line task)",
                   "06 04 54 00 41 6E 6E 00 41 00 44 2D 31 00 58 31 00 "
                   "02 E8 03 57 00 00 00 3C 42 00 00 00 41 00 00 FA 43 0E 01 "
                   "01 00 00 3C 42 00 00 00 41 F4 01 02 64 00 B4 00 00",
                   {{"player ID", 1}, {"aircraft ID", 2}, {"pilot name", 4}, {"nick name", 2}, {"registration", 4},
                    {"competition ID", 3}, {"start method", 1}, {"winch cable length", 2}, {"winch model", 2},
                    {"winch latitude", 4}, {"winch longitude", 4}, {"winch altitude", 4}, {"winch direction", 2},
                    {TASK, 17}},
                   [](VntNetMessage& m) {
                       VntNetAircraftInfo info;
                       info.playerId = 4;
                       info.aircraftId = "T";
                       info.pilotName = "Ann";
                       info.nickName = "A";
                       info.registration = "D-1";
                       info.competitionId = "X1";
                       info.launch = winchLaunch();
                       info.task = {linePoint()};
                       writeAircraftInfo(m, VntNet::EXISTING_AIRCRAFT, info);
                   },
                   [](VntNetMessage& m, bool check) {
                       VntNetAircraftInfo info;
                       if (!readAircraftInfo(m, VntNet::EXISTING_AIRCRAFT, info))
                           return false;
                       if (check) {
                           EXPECT_EQ(info.competitionId, "X1");
                           EXPECT_EQ(info.launch.startMethod, START_WINCH);
                           EXPECT_EQ(info.launch.winchModel, "W");
                           EXPECT_EQ(info.launch.winchAltitude, 500);
                           EXPECT_EQ(info.launch.winchDirection, 270);
                           EXPECT_EQ(info.task.size(), 1u);
                           if (info.task.size() != 1)
                               return false;
                           EXPECT_EQ(info.task[0].oz, VntTaskPoint::LINE);
                           EXPECT_EQ(info.task[0].angle1, 180);
                           // The line was given 33 as its second angle and the packet does not
                           // carry it; the reader supplies 180.
                           EXPECT_EQ(info.task[0].angle2, 180);
                           EXPECT_EQ(info.task[0].radius, 1000);
                           EXPECT_EQ(info.task[0].name, "");
                       }
                       return true;
                   }});
    // The shortest form of the aircraft record: five empty strings of one zero byte each, a start
    // method without further launch fields, and a task count of zero.
    all.push_back({"NEW_AIRCRAFT (self-launch, no task)", "09 02 00 00 00 00 00 03 00",
                   {{"player ID", 1}, {"aircraft ID", 1}, {"pilot name", 1}, {"nick name", 1}, {"registration", 1},
                    {"competition ID", 1}, {"start method", 1}, {TASK, 1}},
                   [](VntNetMessage& m) {
                       VntNetAircraftInfo info;
                       info.playerId = 2;
                       info.launch.startMethod = START_SELF_LAUNCH;
                       // A self-launch has no towplane on the wire. The vector goes straight from
                       // start method 03 to the task count, so a writer that sent this string
                       // anyway would fail the byte comparison.
                       info.launch.towplaneId = "unsent";
                       writeAircraftInfo(m, VntNet::NEW_AIRCRAFT, info);
                   },
                   [](VntNetMessage& m, bool check) {
                       VntNetAircraftInfo info;
                       if (!readAircraftInfo(m, VntNet::NEW_AIRCRAFT, info))
                           return false;
                       if (check) {
                           EXPECT_EQ(info.launch.startMethod, START_SELF_LAUNCH);
                           EXPECT_TRUE(info.task.empty());
                       }
                       return true;
                   }});
    for (uint8_t opcode : {VntNet::AIRCRAFT_STATE, VntNet::TOWPLANE_STATE}) {
        char hex[256];
        // The opcode is the only difference between the two vectors. The text needs 183 characters
        // with its closing zero, which fits the buffer, and the row keeps its own copy as a
        // std::string.
        snprintf(hex, sizeof hex, "%02X %s", opcode, STATE_HEX);
        all.push_back({VntNet::opcodeName(opcode), hex, stateFields(),
                       [opcode](VntNetMessage& m) { writeState(m, opcode, sampleState()); },
                       [opcode](VntNetMessage& m, bool check) { return readStateChecked(m, opcode, check); }});
    }
    // The strength and the extra value are single bytes in tenths: 2.5 is sent as 25 (19) and 1.5
    // as 15 (0F). Both come back exactly enough for a double comparison.
    all.push_back({"THERMAL", "0A 00 00 3C 42 00 00 00 41 20 03 B0 04 96 00 19 0F 58 02 00 C0 28 47",
                   {{"latitude", 4}, {"longitude", 4}, {"base", 2}, {"height", 2}, {"radius", 2}, {"strength", 1},
                    {"extra", 1}, {"lifetime", 2}, {"birth time", 4}},
                   [](VntNetMessage& m) { writeThermal(m, {47, 8, 800, 1200, 150, 2.5, 1.5, 600, 43200}); },
                   [](VntNetMessage& m, bool check) {
                       VntNetThermal t;
                       if (!readThermal(m, t))
                           return false;
                       if (check) {
                           EXPECT_EQ(t.latitude, 47);
                           EXPECT_EQ(t.base, 800);
                           EXPECT_EQ(t.height, 1200);
                           EXPECT_EQ(t.radius, 150);
                           EXPECT_DOUBLE_EQ(t.strength, 2.5);
                           EXPECT_DOUBLE_EQ(t.extra, 1.5);
                           EXPECT_EQ(t.lifetime, 600);
                           EXPECT_EQ(t.birthTime, 43200);
                       }
                       return true;
                   }});
    all.push_back({"CHAT_MSG", "0B FF 48 69 00", {{"sender", 1}, {"text", 3}},
                   [](VntNetMessage& m) { writeChat(m, {VntNet::SERVER_SENDER, "Hi"}); },
                   [](VntNetMessage& m, bool check) {
                       VntNetChat chat;
                       if (!readChat(m, chat))
                           return false;
                       if (check) {
                           EXPECT_EQ(chat.sender, 255);
                           EXPECT_EQ(chat.text, "Hi");
                       }
                       return true;
                   }});
    all.push_back({"SERVER_TIME", "0C 00 C0 28 47", {{"server time", 4}},
                   [](VntNetMessage& m) { writeServerTime(m, 43200); },
                   [](VntNetMessage& m, bool check) {
                       double time = 0;
                       if (!readServerTime(m, time))
                           return false;
                       if (check) {
                           EXPECT_EQ(time, 43200);
                           }
                       return true;
                   }});
    all.push_back({"TASK_UPDATE", "0F 03 01 02 00 00 E1 44 00 50 C3 46",
                   {{"player ID", 1}, {"flags", 1}, {"next turnpoint", 1}, {"task time", 4}, {"task distance", 4}},
                   [](VntNetMessage& m) { writeTaskUpdate(m, {3, TASK_NOT_FINISHED, 2, 1800, 25000}); },
                   [](VntNetMessage& m, bool check) {
                       VntNetTaskUpdate u;
                       if (!readTaskUpdate(m, u))
                           return false;
                       if (check) {
                           EXPECT_EQ(u.playerId, 3);
                           EXPECT_EQ(u.flags, TASK_NOT_FINISHED);
                           EXPECT_EQ(u.nextPoint, 2);
                           EXPECT_EQ(u.taskTime, 1800);
                           EXPECT_EQ(u.taskDistance, 25000);
                       }
                       return true;
                   }});
    all.push_back({"COMM_FRQ", "13 03 DA 00", {{"player ID", 1}, {"channel", 2}},
                   [](VntNetMessage& m) { writeCommFrq(m, {3, 218}); },
                   [](VntNetMessage& m, bool check) {
                       VntNetCommFrq frq;
                       if (!readCommFrq(m, frq))
                           return false;
                       if (check) {
                           EXPECT_EQ(frq.playerId, 3);
                           EXPECT_EQ(frq.channel, 218);
                       }
                       return true;
                   }});
    // The sound data has no length of its own: it is whatever follows the six-byte header. A
    // packet cut inside the data, or right after the header, therefore still reads, with less data
    // or none. The packet count of 2 is separate from the 3 data bytes.
    all.push_back({"VOICE_CHAT", "12 03 DA 00 02 00 01 02 03",
                   {{"player ID", 1}, {"channel", 2}, {"packet count", 2}},
                   [](VntNetMessage& m) { writeVoiceChat(m, {3, 218, 2, {1, 2, 3}}); },
                   [](VntNetMessage& m, bool check) {
                       VntNetVoiceChat voice;
                       if (!readVoiceChat(m, voice))
                           return false;
                       if (check) {
                           EXPECT_EQ(voice.packetCount, 2);
                           EXPECT_EQ(voice.data, (std::vector<uint8_t>{1, 2, 3}));
                       }
                       return true;
                   },
                   6});
    all.push_back({"SERVER_MSG", "14 42 79 65 00", {{"text", 4}},
                   [](VntNetMessage& m) { writeServerMessage(m, "Bye"); },
                   [](VntNetMessage& m, bool check) {
                       std::string text;
                       if (!readServerMessage(m, text))
                           return false;
                       if (check) {
                           EXPECT_EQ(text, "Bye");
                           }
                       return true;
                   }});
    struct PlayerCase { uint8_t opcode; const char* hex; };
    // Four messages whose whole body is a player ID share one writer and reader, with the opcode
    // passed in. The lambdas hold a copy of the case, because they run long after the loop
    // variable is gone.
    for (PlayerCase c : {PlayerCase{VntNet::LOGOUT, "04 05"}, PlayerCase{VntNet::AIRCRAFT_DISCONNECT, "08 05"},
                         PlayerCase{VntNet::AIRCRAFT_INACTIVE, "0E 05"}, PlayerCase{VntNet::TOWPLANE_INACTIVE, "11 05"}})
        all.push_back({VntNet::opcodeName(c.opcode), c.hex, {{"player ID", 1}},
                       [c](VntNetMessage& m) { writePlayerMessage(m, c.opcode, 5); },
                       [c](VntNetMessage& m, bool check) {
                           uint8_t id = 0;
                           if (!readPlayerMessage(m, c.opcode, id))
                               return false;
                           if (check) {
                               EXPECT_EQ(id, 5);
                               }
                           return true;
                       }});
    struct SignalCase { uint8_t opcode; const char* hex; };
    // Signals consist of the opcode alone. There is no body to read, so the reader just succeeds,
    // and the cut test has no shorter length to try on them.
    for (SignalCase c : {SignalCase{VntNet::PING, "00"}, SignalCase{VntNet::SERVER_SCAN, "15"},
                         SignalCase{VntNet::SERVER_FULL, "A6"}, SignalCase{VntNet::UNKNOWN_PLAYER, "A7"},
                         SignalCase{VntNet::VERSION_TOO_OLD, "A8"}})
        all.push_back({VntNet::opcodeName(c.opcode), c.hex, {}, [c](VntNetMessage& m) { writeSignal(m, c.opcode); },
                       [](VntNetMessage&, bool) { return true; }});
    return all;
}

// The field that a packet cut to `length` bytes (opcode included) ends inside.
const char* cutField(const Golden& golden, size_t length)
{
    size_t end = 1;
    for (const Field& field : golden.fields) {
        end += field.size;
        if (length < end)
            return field.name;
    }
    // The length covers every listed field, so none is cut. The caller treats this as a failure,
    // since a refused packet must have a field to blame.
    return nullptr;
}

} // namespace

// Runs both directions against the same bytes. Comparing the writer with the vector, and not
// merely with the reader, catches a mistake made alike on both sides, such as a swapped pair of
// fields.
TEST(VntNetGolden, WriterProducesTheBytesAndReaderTakesThemAll)
{
    for (const Golden& golden : goldens()) {
        SCOPED_TRACE(golden.name);
        const std::vector<uint8_t> expected = hexBytes(golden.hex);
        VntNetMessage written;
        golden.write(written);
        // Compared as hex text, so a failure prints both packets readably.
        EXPECT_EQ(hexText(written.bytes()), hexText(expected));
        // Writing leaves the cursor behind the last byte. Code that wants to read the same message
        // back has to rewind it first, as the start gate test does.
        EXPECT_EQ(written.cursor(), written.size());

        VntNetMessage in = received(expected);
        uint8_t opcode = 0;
        // The message readers expect the cursor behind the opcode, so it has to be taken off
        // before each of them is called.
        ASSERT_TRUE(in.readUInt8(opcode));
        EXPECT_EQ(opcode, expected[0]);
        EXPECT_TRUE(golden.read(in, true));
        // Bytes left over would mean that the reader skipped a field at the end, which the value
        // checks alone might not show.
        EXPECT_EQ(in.remaining(), 0u);
    }
}

// Holds the total sizes as separate numbers, so a vector and its field list cannot both be changed
// by accident. The state, for example, is 1 opcode byte plus 60 body bytes.
TEST(VntNetGolden, StateThermalAndUpdateHaveTheirFixedSizes)
{
    for (const Golden& golden : goldens()) {
        const std::string& name = golden.name;
        // The names must match the table exactly: the state rows take theirs from opcodeName, with
        // its "VntNet::" prefix, while the others are written out by hand. A name that matches
        // none gets 0 and is not checked.
        size_t expected = name == "VntNet::AIRCRAFT_STATE" || name == "VntNet::TOWPLANE_STATE" ? 61
                          : name == "THERMAL"                                                    ? 23
                          : name == "TASK_UPDATE"                                                ? 12
                          : name == "CONNECT_OK"                                                 ? 11
                                                                                                 : 0;
        if (expected) {
            EXPECT_EQ(hexBytes(golden.hex).size(), expected) << name;
        }
    }
}

TEST(VntNetGolden, EveryShorterPacketIsRefusedAtTheFieldItCuts)
{
    LogCapture log;
    for (const Golden& golden : goldens()) {
        const std::vector<uint8_t> bytes = hexBytes(golden.hex);
        // Starts at 1 so that the opcode is always there, and stops short of the full packet,
        // which the round-trip test covers.
        for (size_t length = 1; length < bytes.size(); ++length) {
            SCOPED_TRACE(golden.name + " cut to " + std::to_string(length));
            // An exact-size copy, so AddressSanitizer sees any read past the cut.
            VntNetMessage in = received(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length)));
            uint8_t opcode = 0;
            ASSERT_TRUE(in.readUInt8(opcode));
            // The log keeps growing through the whole test. Remembering its length lets the search
            // below look only at what this read added; otherwise a line from an earlier cut inside
            // the same field would satisfy it.
            const size_t before = log.text().size();
            // Values are not checked here. A CONNECT_OK cut to 8 bytes reads successfully but has
            // no channel, so the check for 218 would fail wrongly.
            const bool read = golden.read(in, false);
            // Holds for accepted and refused packets alike: even a failing read must leave the
            // cursor within the bytes that arrived.
            EXPECT_LE(in.cursor(), length);
            if (golden.optionalFrom && length >= golden.optionalFrom) {
                EXPECT_TRUE(read);
                continue;
            }
            ASSERT_FALSE(read);
            const char* field = cutField(golden, length);
            ASSERT_NE(field, nullptr);
            const std::string logged = log.text().substr(before);
            // A THERMAL cut to 3 bytes must log "VntNet::THERMAL: missing latitude". A cut inside
            // a task gives the opcode name followed by "parse task failed".
            const std::string expected = std::string(VntNet::opcodeName(opcode)) + ": " +
                                         (field == TASK ? "" : "missing ") + field;
            EXPECT_NE(logged.find(expected), std::string::npos) << logged;
        }
    }
}

// The cut test only shows that such packets are accepted; this one also checks that the flags
// report which tails arrived.
TEST(VntNetGolden, ConnectOkWithoutItsOptionalTailsSaysWhatIsMissing)
{
    const std::vector<uint8_t> bytes = hexBytes("A0 FF 07 0E 00 C0 28 47 00 DA 00");
    struct Case { size_t length; bool codec; bool channel; };
    // At 10 bytes the codec is complete but only half of the two-byte channel is there. The half
    // must count as no channel, and the packet must still be accepted.
    for (Case c : {Case{8, false, false}, Case{9, true, false}, Case{10, true, false}, Case{11, true, true}}) {
        VntNetMessage in = received(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(c.length)));
        uint8_t opcode = 0;
        in.readUInt8(opcode);
        VntNetConnectOk ok;
        ASSERT_TRUE(readConnectOk(in, ok)) << c.length;
        EXPECT_EQ(ok.serverTime, 43200);
        EXPECT_EQ(ok.hasVoiceCodec, c.codec) << c.length;
        EXPECT_EQ(ok.hasChannel, c.channel) << c.length;
    }
}

TEST(VntNetGolden, NonFiniteFloatRefusesTheMessageAndNamesTheField)
{
    LogCapture log;
    // THERMAL with a NaN latitude, TASK_UPDATE with an infinite task time.
    struct Case { const char* hex; const char* logged; };
    // Both packets are complete, at 23 and 12 bytes, so a missing field cannot be the reason for
    // the refusal. The altered floats are 00 00 C0 7F, a NaN, and 00 00 80 7F, positive infinity.
    const Case cases[] = {{"0A 00 00 C0 7F 00 00 00 41 20 03 B0 04 96 00 19 0F 58 02 00 C0 28 47",
                           "VntNet::THERMAL: not a finite number: latitude"},
                          {"0F 03 01 02 00 00 80 7F 00 50 C3 46", "VntNet::TASK_UPDATE: not a finite number: task time"}};
    for (const Case& c : cases) {
        VntNetMessage in = received(hexBytes(c.hex));
        uint8_t opcode = 0;
        in.readUInt8(opcode);
        VntNetThermal thermal;
        VntNetTaskUpdate update;
        const bool read = opcode == VntNet::THERMAL ? readThermal(in, thermal) : readTaskUpdate(in, update);
        EXPECT_FALSE(read) << c.hex;
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
    }
}

TEST(VntNetGolden, FailedReadLeavesTheRecordUntouched)
{
    VntNetChat chat{7, "before"};
    // The sender 3 is complete, but the text "Hi" lacks its closing zero. The read thus fails
    // after one field has already been understood, and the old sender 7 must still survive: the
    // reader may fill the caller's record only once everything has been read.
    VntNetMessage in = received(hexBytes("0B 03 48 69"));
    uint8_t opcode = 0;
    in.readUInt8(opcode);
    EXPECT_FALSE(readChat(in, chat));
    EXPECT_EQ(chat.sender, 7);
    EXPECT_EQ(chat.text, "before");
}

// An open start sends a gate time below 1 (the launcher writes -1): every client must take
// it, as it takes the times of day up to a day and a half either way; beyond, it is refused.
TEST(VntNetGolden, ServerInfoCarriesOpenAndLateStartGateTimes)
{
    const int32_t limit = int32_t(Btk::maxTimeOfDayS);
    struct Case
    {
        int32_t gateTime; // s since midnight
        bool taken;
    };
    // Both limits are tried from each side, as the range includes its ends: the limit itself is
    // taken and one second more is refused, before midnight as well as after.
    for (const Case& c : {Case{-1, true}, Case{0, true}, Case{36000, true}, Case{limit, true}, Case{-limit, true},
                          Case{limit + 1, false}, Case{-limit - 1, false}}) {
        VntNetServerInfo info;
        info.startGateTime = c.gateTime;
        info.motd = "Hi";
        VntNetMessage message;
        writeServerInfo(message, info);
        message.rewind();
        uint8_t opcode = 0;
        ASSERT_TRUE(message.readUInt8(opcode));
        VntNetServerInfo read;
        // Keeps whatever the read writes to stderr out of the test output. GoogleTest allows one
        // stderr capture at a time, so each must be ended, as below, before the next round starts
        // another.
        testing::internal::CaptureStderr();
        EXPECT_EQ(readServerInfo(message, read), c.taken) << c.gateTime;
        testing::internal::GetCapturedStderr();
        // A refused message has no values to compare, so only the accepted times are checked for a
        // faithful round trip, negative ones included.
        if (c.taken) {
            EXPECT_EQ(read.startGateTime, c.gateTime);
            EXPECT_EQ(read.motd, "Hi") << "the fields after the gate time follow";
        }
    }
}
