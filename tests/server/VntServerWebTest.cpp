// The web status feed against a fake HTTP endpoint on 127.0.0.1: the hand-over, both
// requests field by field, the "ID" replies and a hanging endpoint.
#include "FakeWebService.h"
#include "ServerHarness.h"

#include "server/VntUpdateThread.h"

#include <QCoreApplication>
#include <QString>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using Fields = VntUpdateThread::Fields;

// Creates the one application object Qt allows per process, and does nothing if it already exists,
// so each fixture can call it. The arguments are static because QCoreApplication keeps references
// to them for its whole life.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "server_web_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // for the worker's event loops; lives to the end
}

// Splits at & before decoding, so an encoded & inside a value stays part of that value. Order and
// duplicates are kept for the checks on the key list. A plus sign is not turned into a space here,
// so a value with spaces matches only if they were sent as %20.
Fields parseForm(const std::string& body)
{
    Fields fields;
    for (const QString& pair : QString::fromStdString(body).split('&')) {
        const int eq = pair.indexOf('=');
        fields.emplace_back(pair.left(eq).toStdString(),
                            QUrl::fromPercentEncoding(pair.mid(eq + 1).toUtf8()).toStdString());
    }
    return fields;
}

// Keeps the order of the form, so comparing the result with a list checks the sequence and the
// absence of extra fields as well as the names.
std::vector<std::string> keys(const Fields& fields)
{
    std::vector<std::string> out;
    for (const auto& f : fields)
        out.push_back(f.first);
    return out;
}

// Returns the first match. The marker for an absent key keeps it apart from a field that was sent
// with an empty value.
std::string value(const Fields& fields, const std::string& key)
{
    for (const auto& f : fields)
        if (f.first == key)
            return f.second;
    return "<missing>";
}

// Three points, with elevation and radius given only for the first, whose TP field is checked in
// full.
std::string task3 =
    "task {\n"
    "   turnpoint {\n      name = Start\n      lat = 47.05\n      lon = 10.1\n      elev = 512.5\n      radius = 1000\n   }\n"
    "   turnpoint {\n      name = Ridge\n      lat = 47.2\n      lon = 10.3\n   }\n"
    "   turnpoint {\n      name = Home\n      lat = 47.06\n      lon = 10.12\n   }\n"
    "}\n";

struct WebServer
{
    // The & in the description is deliberate: unless it is encoded, it would split the form into
    // one field more.
    explicit WebServer(const std::string& situation = "")
        : h("mp_server_name = Valley Club\nflight_desc = Evening & ridge\n" + situation)
    {
        ensureApplication();
    }
    // Returns false if the server refuses its arguments, in which case the worker is not started.
    // Extra arguments go after the standard ones.
    bool start(std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {"vtserver", "-stn=VTServer.stn", "-web=" + web.url()};
        args.insert(args.end(), extra.begin(), extra.end());
        // The harness's first tick hands over (the countdown starts at 0) before the worker
        // runs; the worker then makes that pass.
        if (!h.start(args))
            return false;
        h.server->startWebFeed();
        return true;
    }
    // Ticks with the hand-over due until the worker takes it (it may still be in a pass).
    bool handOver()
    {
        // A countdown that is positive after the tick means the worker took the data and the
        // interval began anew; while it is busy the value stays at 0 or below. Gives up after 1000
        // tries 2 ms apart, about two seconds.
        for (int i = 0; i < 1000; ++i) {
            h.server->webCountdown = 0;
            h.server->tick(0);
            if (h.server->webCountdown > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    FakeWebService web; // outlives the server and its worker
    ServerHarness h;
};

} // namespace

TEST(VntServerWeb, WebIntervalThatIsNotANumberGivesZero)
{
    // A real 0 and an unreadable value give the same interval, so only the log tells them apart.
    // Trailing characters count as unreadable: 5s gives 0, not 5.
    struct Case { const char* value; float expected; bool logged; } cases[] = {
        {"2.5", 2.5f, false}, {"30", 30, false}, {"abc", 0, true}, {"0", 0, false}, {"", 0, true}, {"5s", 0, true}};
    for (const Case& c : cases) {
        ServerHarness h;
        ASSERT_TRUE(h.start({"vtserver", "-stn=VTServer.stn", std::string("-web_interval=") + c.value}));
        EXPECT_FLOAT_EQ(h.server->webInterval, c.expected) << c.value;
        EXPECT_EQ(h.log().find("is not a number of seconds: using 0 s") != std::string::npos, c.logged) << c.value;
    }
}

TEST(VntServerWeb, FirstServerPostRegistersWithTheTaskAndItsTurnPoints)
{
    WebServer s(task3);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.web.waitFor(1));
    const WebRequest r = s.web.requests()[0];
    EXPECT_EQ(r.path, "/a/multiplayer/server_update/");
    EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
    const Fields f = parseForm(r.body);
    EXPECT_EQ(keys(f), (std::vector<std::string>{"Name", "Scenery", "Address", "Task", "TaskDist", "Port", "NumPlayers",
                                                  "MaxPlayers", "Uptime", "Description", "TP0", "TP1", "TP2"}));
    EXPECT_EQ(value(f, "Name"), "Valley Club");
    EXPECT_EQ(value(f, "Scenery"), "demo");
    EXPECT_NE(value(f, "Address"), ""); // the host name stands in for an empty address
    EXPECT_EQ(value(f, "Address"), s.h.server->situation.mp_server_address);
    EXPECT_EQ(value(f, "Task"), "Start - Ridge - Home");
    // The expected distance comes from the same task code the server uses, so the comparison
    // checks the unit and the one decimal rather than the length itself. The separate lower bound
    // of 30 km catches a length that is wrong on both sides, such as 0.
    VntTask task;
    for (const VntTaskPoint& p : s.h.server->situation.task)
        task.addTurnPoint(p);
    task.computeLength();
    char km[32];
    std::snprintf(km, sizeof km, "%.1f", task.length / 1000);
    EXPECT_EQ(value(f, "TaskDist"), km);
    EXPECT_GT(task.length, 30000);
    EXPECT_EQ(value(f, "Port"), "0");
    EXPECT_EQ(value(f, "NumPlayers"), "0");
    EXPECT_EQ(value(f, "MaxPlayers"), "32");
    EXPECT_EQ(value(f, "Uptime"), "0");
    EXPECT_EQ(value(f, "Description"), "Evening & ridge");
    // The angles and the last value are taken from the loaded situation, because the task text
    // does not give them.
    const VntTaskPoint& start = s.h.server->situation.task[0];
    EXPECT_EQ(value(f, "TP0"), "Start,47.05,10.1,512.5,1000," + std::to_string(int(start.angle1)) + "," +
                                   std::to_string(int(start.angle2)) + "," + std::to_string(start.oz));
    EXPECT_EQ(value(f, "TP1").substr(0, 15), "Ridge,47.2,10.3");
    EXPECT_GT(s.h.server->webCountdown, 9.0f);
}

TEST(VntServerWeb, OneTurnPointIsAFreeFlight)
{
    const std::string one = "task {\n   turnpoint {\n      name = Start\n      lat = 47.05\n      lon = 10.1\n   }\n}\n";
    // Also sets a server address, which must then be sent as it stands instead of the host name.
    WebServer s("mp_server_address = glider.example.invalid\n" + one);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.web.waitFor(1));
    const Fields f = parseForm(s.web.requests()[0].body);
    EXPECT_EQ(value(f, "Task"), "Free Flight");
    EXPECT_EQ(value(f, "TaskDist"), "0.0");
    EXPECT_EQ(value(f, "Address"), "glider.example.invalid");
    EXPECT_EQ(keys(f).back(), "Description"); // no TP fields
}

TEST(VntServerWeb, IdReplyDecidesTheNextServerPost)
{
    // The replies show how an ID line is read: spaces, blank lines, CRLF and other keys are
    // tolerated, and the last ID wins. The value abc is logged and gives 0, yet the server counts
    // as registered and sends the short form. A lower-case id is no ID line at all, so the full
    // registration is repeated without an error.
    struct Case { std::string reply; std::vector<std::string> nextKeys; std::string id; bool parseError; } cases[] = {
        {"ID=17\n", {"ID", "NumPlayers", "Uptime"}, "17", false},
        {"X=1\r\n\r\n ID = 23 \r\nOther=2", {"ID", "NumPlayers", "Uptime"}, "23", false},
        {"ID=5\nID=6\n", {"ID", "NumPlayers", "Uptime"}, "6", false},
        {"ID=abc\n", {"ID", "NumPlayers", "Uptime"}, "0", true},
        {"Welcome\nid=9\n", {"Name", "Scenery", "Address", "Task", "TaskDist", "Port", "NumPlayers", "MaxPlayers",
                             "Uptime", "Description"}, "", false}};
    for (const Case& c : cases) {
        WebServer s;
        s.web.reply(c.reply);
        ASSERT_TRUE(s.start());
        // This only says that the request has arrived. The reply may still be on its way to the
        // worker, so the next step has to wait for the worker and not just for the endpoint.
        ASSERT_TRUE(s.web.waitFor(1));
        ASSERT_TRUE(s.handOver()); // once the worker's pass is over
        ASSERT_TRUE(s.web.waitFor(2));
        const Fields f = parseForm(s.web.requests()[1].body);
        EXPECT_EQ(keys(f), c.nextKeys) << c.reply;
        if (!c.id.empty()) {
            EXPECT_EQ(value(f, "ID"), c.id) << c.reply;
        }
        EXPECT_EQ(s.h.log().find("parse server ID failed!") != std::string::npos, c.parseError) << c.reply;
    }
}

TEST(VntServerWeb, PlayersRegisterThenSendTheirValues)
{
    WebServer s;
    s.web.reply("ID=17\n");
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.web.waitFor(1)); // the server alone registers
    TestClient a;
    ASSERT_TRUE(s.h.connectClient(a));
    VntNetMessage login;
    writeLogin(login, VntNetLogin{1, 8, 0xA, "Ann Pilot", "Ann&ID=5"}); // must stay one field
    a.send(login);
    ASSERT_TRUE(s.h.pumpUntil([&] { return !a.take(VntNet::SERVER_INFO).empty(); }, {&a}));
    ASSERT_EQ(s.h.connectPlayer(a, 0xA, 0).opcode(), VntNet::CONNECT_OK);
    VntSrvPlayer* p = s.h.server->player(0);
    // The values are chosen to tell cutting from rounding: altitude 1234.9 becomes 1234 and
    // heading 271.8 becomes 271, while speed 33.36 becomes 33.4 and latitude 47.123456 becomes
    // 47.12346.
    p->currentState.latitude = 47.123456;
    p->currentState.longitude = 10.987654;
    p->currentState.altitude = 1234.9;
    p->track = 271.8;
    p->groundSpeed = 33.36;
    p->onGround = false;
    p->crashed = true;

    // Replies are used in the order of the requests, and a pass posts the server before its
    // players. The empty one therefore answers the server's update and leaves its ID at 17, and
    // ID=44 goes to the player's registration.
    s.web.reply("");
    s.web.reply("ID=44\n");
    ASSERT_TRUE(s.handOver());
    ASSERT_TRUE(s.web.waitFor(3));
    std::vector<WebRequest> r = s.web.requests();
    EXPECT_EQ(keys(parseForm(r[1].body)), (std::vector<std::string>{"ID", "NumPlayers", "Uptime"}));
    EXPECT_EQ(value(parseForm(r[1].body), "NumPlayers"), "1");
    EXPECT_EQ(r[2].path, "/a/multiplayer/player_update/");
    const Fields reg = parseForm(r[2].body);
    EXPECT_EQ(keys(reg), (std::vector<std::string>{"Name", "Nick", "Aircraft", "Reg", "CompID", "ServerID"}));
    EXPECT_EQ(value(reg, "Nick"), "Ann&ID=5");
    EXPECT_EQ(value(reg, "Name"), "Ann Pilot");
    EXPECT_EQ(value(reg, "Reg"), "D-0");
    EXPECT_EQ(value(reg, "ServerID"), "17"); // the server's reply came first

    ASSERT_TRUE(s.handOver());
    ASSERT_TRUE(s.web.waitFor(5));
    r = s.web.requests();
    // Index 3 is the server's own update of this pass; the player's post follows it at index 4.
    const Fields values = parseForm(r[4].body);
    EXPECT_EQ(keys(values), (std::vector<std::string>{"ID", "ServerID", "Crashed", "OnGround", "Idle", "Altitude",
                                                       "Latitude", "Longitude", "Speed", "Heading", "TaskDist",
                                                       "TaskTime", "Finished"}));
    EXPECT_EQ(value(values, "ID"), "44");
    EXPECT_EQ(value(values, "ServerID"), "17");
    EXPECT_EQ(value(values, "Crashed"), "1");
    EXPECT_EQ(value(values, "OnGround"), "0");
    EXPECT_EQ(value(values, "Idle"), "0");
    EXPECT_EQ(value(values, "Altitude"), "1234");
    EXPECT_EQ(value(values, "Latitude"), "47.12346");
    EXPECT_EQ(value(values, "Longitude"), "10.98765");
    EXPECT_EQ(value(values, "Speed"), "33.4");
    EXPECT_EQ(value(values, "Heading"), "271");
    EXPECT_EQ(value(values, "TaskDist"), "0.0");
    EXPECT_EQ(value(values, "Finished"), "0");
}

// Entries follow the slots: an idle newcomer waits, a slot taken by someone else starts over.
TEST(VntServerWeb, HandOverKeepsOneEntryPerActiveSlot)
{
    ServerHarness h;
    ASSERT_TRUE(h.start({"vtserver", "-stn=VTServer.stn", "-web=http://127.0.0.1:9"})); // the worker never runs
    // With no worker running, the test can read and change the entries directly, and a hand-over
    // is never turned away because a pass is still going on.
    VntUpdateThread& web = *h.server->updateThread;
    TestClient a, b;
    uint8_t idA = 0, idB = 0;
    ASSERT_TRUE(h.join(a, 0xA, idA));
    ASSERT_TRUE(h.join(b, 0xB, idB));
    h.server->player(idB)->idle = true;
    EXPECT_TRUE(h.server->sendWebUpdate());
    EXPECT_EQ(web.players, 1);
    ASSERT_NE(web.webPlayers[idA], nullptr);
    EXPECT_EQ(web.webPlayers[idA]->aircraft, "trainer");
    EXPECT_EQ(web.webPlayers[idB], nullptr); // idle at its first hand-over

    // Stands for a completed registration. If the entry were reused for the new nick, the next
    // pilot's values would be sent under ID 12.
    web.webPlayers[idA]->id = 12;
    h.server->player(idA)->nick = "someone else";
    h.server->player(idB)->idle = false;
    EXPECT_TRUE(h.server->sendWebUpdate());
    ASSERT_NE(web.webPlayers[idA], nullptr);
    EXPECT_EQ(web.webPlayers[idA]->id, -1); // registers anew
    EXPECT_EQ(web.webPlayers[idA]->nick, "someone else");
    EXPECT_NE(web.webPlayers[idB], nullptr);
    EXPECT_TRUE(h.log().find("sendWebUpdate: bogus player: someone else, old nick = nick") != std::string::npos);

    h.server->deletePlayer(idB);
    h.server->player(idA)->idle = true; // an entry stays while its player is idle
    EXPECT_TRUE(h.server->sendWebUpdate());
    EXPECT_EQ(web.webPlayers[idB], nullptr);
    ASSERT_NE(web.webPlayers[idA], nullptr);
    EXPECT_TRUE(web.webPlayers[idA]->idle);
    // The count covers active players only, so it falls to 0 although the idle player's entry is
    // still there.
    EXPECT_EQ(web.players, 0);
}

// While the endpoint holds a request, the main loop keeps ticking and tries the hand-over
// on every tick; once the worker is free the countdown starts again.
TEST(VntServerWeb, HangingEndpointNeverHoldsUpTheTicks)
{
    WebServer s;
    // Set before the start, so that the worker's very first request is the one held back.
    s.web.hang = true;
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.web.waitFor(1)); // the worker is inside its request now
    s.h.server->webCountdown = 0;
    const int32_t ticksBefore = s.h.server->tickNumber;
    for (int i = 0; i < 20; ++i) {
        // Twenty steps of 100 ms make 2 s, well within the 10 s interval. Had a hand-over wrongly
        // succeeded, the countdown would therefore still be above 0 and the check would catch it.
        s.h.clockMs += 100;
        s.h.server->tick(0);
        EXPECT_LE(s.h.server->webCountdown, 0.0f) << i;
    }
    EXPECT_EQ(s.h.server->tickNumber, ticksBefore + 20);
    EXPECT_EQ(s.web.requests().size(), 1u);
    s.web.release();
    bool handed = false;
    for (int i = 0; i < 500 && !handed; ++i) {
        s.h.server->tick(0);
        handed = s.h.server->webCountdown > 0;
        if (!handed)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(handed);
    // The clock is not advanced in the loop above, so the countdown still stands at its full
    // period after the successful hand-over.
    EXPECT_FLOAT_EQ(s.h.server->webCountdown, 10);
}

TEST(VntServerWeb, RequestThatTimesOutIsLoggedAndRegistrationRepeats)
{
    WebServer s;
    s.web.hang = true;
    // Goes through the harness directly instead of the fixture's start, because the timeout has to
    // be shortened before the worker sends its first request.
    ASSERT_TRUE(s.h.start({"vtserver", "-stn=VTServer.stn", "-web=" + s.web.url()}));
    s.h.server->updateThread->requestTimeoutMs = 300;
    s.h.server->startWebFeed();
    ASSERT_TRUE(s.web.waitFor(1));
    bool logged = false;
    // Allows up to 3 s for a timeout of 300 ms. The failure is logged by the worker, so real time
    // has to pass here; the manual clock has no effect on it.
    for (int i = 0; i < 300 && !logged; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        logged = s.h.log().find("server update POST request failed: ") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    s.web.release();
    ASSERT_TRUE(s.handOver());
    ASSERT_TRUE(s.web.waitFor(2));
    // A full registration begins with Name and an update with ID. Since no reply came through, the
    // server has no ID yet and must register again.
    EXPECT_EQ(keys(parseForm(s.web.requests()[1].body))[0], "Name");
}
