// The caps on what a peer's message may carry, field by field at the cap and one over, and
// the log-safe form of peer text.
#include "server/VntSrvInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace VntSrvInput;

namespace {

// A CONNECT that every cap holds: each name at its cap, the most turn points.
VntNetConnect fullConnect()
{
    VntNetConnect connect;
    connect.aircraftId = connect.registration = connect.competitionId = std::string(maxNameBytes, 'a');
    connect.launch.towplaneId = connect.launch.winchModel = std::string(maxNameBytes, 'b');
    connect.task.resize(maxTurnPoints);
    for (VntTaskPoint& point : connect.task)
        point.name = std::string(maxTurnPointNameBytes, 'c');
    return connect;
}

} // namespace

TEST(SrvInput, EachCappedConnectFieldIsRefusedOneByteOverItsCapByName)
{
    ASSERT_EQ(overCap(fullConnect()), nullptr);
    struct Case
    {
        const char* field;
        std::function<void(VntNetConnect&)> overflow;
    };
    const Case cases[] = {
        {"aircraft id", [](VntNetConnect& c) { c.aircraftId += 'x'; }},
        {"registration", [](VntNetConnect& c) { c.registration += 'x'; }},
        {"competition id", [](VntNetConnect& c) { c.competitionId += 'x'; }},
        {"towplane id", [](VntNetConnect& c) { c.launch.towplaneId += 'x'; }},
        {"winch id", [](VntNetConnect& c) { c.launch.winchModel += 'x'; }},
        {"turn-point count", [](VntNetConnect& c) { c.task.push_back(c.task.back()); }},
        {"turn-point name", [](VntNetConnect& c) { c.task.back().name += 'x'; }},
    };
    for (const Case& c : cases) {
        VntNetConnect connect = fullConnect();
        c.overflow(connect);
        const char* over = overCap(connect);
        ASSERT_NE(over, nullptr) << c.field;
        EXPECT_STREQ(over, c.field);
    }
}

TEST(SrvInput, LoginNamesAndChatAreRefusedOneByteOverTheirCaps)
{
    VntNetLogin login;
    login.pilotName = login.nickName = std::string(maxNameBytes, 'p');
    EXPECT_EQ(overCap(login), nullptr);
    login.nickName += 'x';
    EXPECT_STREQ(overCap(login), "nick");
    login.nickName.pop_back();
    login.pilotName += 'x';
    EXPECT_STREQ(overCap(login), "pilot name");

    VntNetChat chat;
    chat.text = std::string(maxChatBytes, 'h');
    EXPECT_EQ(overCap(chat), nullptr);
    chat.text += 'x';
    EXPECT_STREQ(overCap(chat), "chat text");
}

TEST(SrvInput, LogSafeEscapesControlBytesAndBackslashesOnly)
{
    struct Case
    {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain nick", "plain nick"},
        {"a\\b", "a\\x5Cb"}, // an escape in the text cannot pass for one of ours
        {"two\nlines\r", "two\\x0Alines\\x0D"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"tab\tdel\x7F", "tab\\x09del\\x7F"},
        {"Gr\xC3\xBC\xC3\x9F" "e ~", "Gr\xC3\xBC\xC3\x9F" "e ~"}, // bytes above 0x7F pass as they are
    };
    for (const Case& c : cases)
        EXPECT_EQ(logSafe(c.in), c.out) << c.in;
}
