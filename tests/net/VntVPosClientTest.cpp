/*
 * Runs the tracking client against a fake HTTP server on the loopback address and checks both
 * ends: the paths the server recorded and the fixes that reached the aircraft. A reply is inflated
 * if need be and split into lines, and each accepted fix line goes to the aircraft registered
 * under its tracker id. Some tests call the queries directly on the test's thread, others start
 * the client's own thread; there the settings come before start(), and stop() is followed by
 * join() before final results are compared. Fix lists are shared with that thread and are read
 * under the aircraft's fixLock.
 */
#include "net/tracking/VntVPosClient.h"

#include "aircraft/VntTrackingAircraft.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "base/BtkTimer.h"
#include "net/FakeTrackingServer.h"
#include "net/TrackingTestSupport.h"
#include "net/tracking/VntTrackingLink.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The day the client asks for. The service counts as live only while the date it reports equals
// this one, and fix lines stamped with another day are dropped.
const char* date = "20261217";

// Gives each test a fresh server and a configured client with two registered aircraft, a as T1 and
// b as T2. Nothing is sent until a test queries or starts the thread.
struct Tracking : testing::Test
{
    FakeTrackingServer server;
    VntVPosClient client;
    VntTrackingAircraft a{"vt-trainer"}, b{"vt-trainer"};

    void SetUp() override
    {
        client.configure("pilot", "secret", "127.0.0.1", server.port);
        client.queryDate = date;
        a.trackerId = "T1";
        a.competitionId = "A1";
        b.trackerId = "T2";
        b.competitionId = "B2";
        // b goes in before a on purpose: the competition test can then tell the order of the ids
        // from the order of registration.
        client.addAircraft(&b);
        client.addAircraft(&a);
        // Replaces the pause between two passes of the client's thread, so that tests of the
        // thread take milliseconds per pass.
        client.sleepOneWakeUp = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    }
    // Newest fix time in seconds of the day, 0 when there is no fix. The lock is needed because
    // the client's thread may be adding a fix at the same moment.
    double last(VntTrackingAircraft& aircraft)
    {
        BtkScopedLock guard(aircraft.fixLock);
        return aircraft.getLastFixTime();
    }
    size_t count(VntTrackingAircraft& aircraft)
    {
        BtkScopedLock guard(aircraft.fixLock);
        return aircraft.trackFixes.size();
    }
    // Builds one line of a fix reply: id, stamp, latitude, longitude, height and a flag that must
    // be 1 for the fix to count. Longitude and height are fixed, as the tests only vary the other
    // fields.
    static std::string fix(const char* id, const std::string& stamp, double lat = 47.0, const char* flag = "1")
    {
        std::ostringstream out;
        out << id << "," << stamp << "," << lat << ",8.0,1200," << flag << "\n";
        return out.str();
    }
    // Query value of key in a recorded path.
    static std::string value(const std::string& path, const std::string& key)
    {
        // The key is matched together with its separator and "=", so that a longer key ending in
        // the same letters is not taken for it. The + 1 steps over the separator. The key has to
        // be in the path: without it npos + 1 wraps to 0 and the result is unrelated text.
        const size_t at = path.find("&" + key + "=") != std::string::npos ? path.find("&" + key + "=") + 1
                                                                             : path.find("?" + key + "=") + 1;
        const size_t from = at + key.size() + 1;
        // For the last parameter find gives npos, and the large count that results makes substr
        // run to the end of the path.
        return path.substr(from, path.find('&', from) - from);
    }
};

// The dialect follows from the host. A host that contains the service's domain, whatever its case,
// gets the password hashed with the service's salt; another host gets it hashed with the user
// name. The host is kept in lower case.
TEST_F(Tracking, CodedPasswordsOfBothDialects)
{
    EXPECT_TRUE(client.ownDialect());
    EXPECT_EQ(client.getCodedPassword(), "0f901e3e8edab4049c7a962de8e35c8c"); // MD5 of "secretpilot"

    VntVPosClient salted;
    salted.setService("tracking.example", "pepper");
    salted.configure("pilot", "secret", "LIVE.Tracking.EXAMPLE", 80);
    EXPECT_FALSE(salted.ownDialect());
    EXPECT_EQ(salted.getHost(), "live.tracking.example");
    EXPECT_EQ(salted.getCodedPassword(), "170859b32fa8ca411106ac4e95005045"); // MD5 of "secretpepper"

    // No domain set: no host is the service's, not even one containing every text.
    VntVPosClient plain;
    // The user name is stored ready for the query string, with the blank turned into "+".
    plain.configure("a pilot", "secret", "live.tracking.example", 80);
    EXPECT_TRUE(plain.ownDialect());
    EXPECT_EQ(plain.getUser(), "a+pilot");
}

// Pins the request byte for byte: request line, host header and the blank line that ends it. The
// reply has no date, which shows that a good reply alone is enough to set initialised.
TEST_F(Tracking, RequestIsThreeLines)
{
    server.answer("/getprotocolinfo.php", "{vposprotocol}1{/vposprotocol}\n");
    ASSERT_TRUE(client.queryProtocolInfo());
    ASSERT_TRUE(server.waitFor(1));
    EXPECT_EQ(server.requests()[0], "GET /getprotocolinfo.php?username=pilot&cpassword=0f901e3e8edab4049c7a962de8e35c8c "
                                    "HTTP/1.0\r\nhost: 127.0.0.1\r\n\r\n");
    EXPECT_TRUE(client.initialised);
}

TEST_F(Tracking, ProtocolInfoSetsLiveAndServerTime)
{
    const int64_t now = int64_t(Btk::currentTimeMs() / 1000.0);
    // now - now % 86400 is today's midnight in UTC, so the service's clock reads 5 * 3600 + 7 =
    // 18007 s of the day whatever the local time is. The 3 s tolerance below covers the time the
    // exchange takes.
    const int64_t serviceNow = now - now % 86400 + 3600 * 5 + 7; // 05:00:07 of today
    server.answer("/getprotocolinfo.php",
                  "{date}" + std::string(date) + "{/date}{time}" + std::to_string(serviceNow) + "{/time}\n");
    EXPECT_FALSE(client.isLive());
    ASSERT_TRUE(client.queryProtocolInfo());
    EXPECT_TRUE(client.isLive());
    const double t = client.getServerTime();
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 86400.0);
    EXPECT_NEAR(t, 5 * 3600 + 7, 3.0);

    // A later reply with another date takes the live state back; it is not latched by the first
    // one.
    server.answer("/getprotocolinfo.php", "{date}20261218{/date}\n");
    ASSERT_TRUE(client.queryProtocolInfo());
    EXPECT_FALSE(client.isLive());
}

// The body would make the client live if it were read, so the test shows that the status line
// decides, for a redirect as well as for errors.
TEST_F(Tracking, ErrorPageDoesNotInitialise)
{
    for (const char* status : {"404 Not Found", "500 Internal Server Error", "302 Found"}) {
        server.answer("/getprotocolinfo.php", "{date}" + std::string(date) + "{/date}\n", status);
        client.queryProtocolInfo();
        EXPECT_FALSE(client.initialised) << status;
        EXPECT_FALSE(client.isLive()) << status;
    }
}

TEST_F(Tracking, StartStampsFromNewestFix)
{
    // The query starts one second after the newest fix, so that this fix is not sent again:
    // 12:00:59 is 43259 s, and 43260 s is 12:01:00, written 120100. Without a fix the start is 0 +
    // 1, hence 000001.
    struct Case
    {
        double newest; // <0: no fix
        const char* start;
    } cases[] = {{12 * 3600 + 59, "120100"}, {23 * 3600 + 59 * 60 + 58, "235959"}, {-1, "000001"}};
    for (const Case& c : cases) {
        // A server per case keeps path(0) the request of this case.
        FakeTrackingServer local;
        VntVPosClient fresh;
        fresh.configure("pilot", "secret", "127.0.0.1", local.port);
        fresh.queryDate = date;
        VntTrackingAircraft one("vt-trainer");
        one.trackerId = "T1";
        if (c.newest >= 0)
            one.addFix(47.0, 8.0, 1000.0, c.newest);
        fresh.addAircraft(&one);
        fresh.queryFixes(86399);
        ASSERT_TRUE(local.waitFor(1));
        const std::string path = local.path(0);
        EXPECT_EQ(path.rfind("/getpilotdata.php?querytype=getintfixes&username=pilot&cpassword=", 0), 0u) << path;
        EXPECT_EQ(value(path, "starttime"), std::string(date) + c.start);
        EXPECT_EQ(value(path, "endtime"), std::string(date) + "235959");
        EXPECT_EQ(value(path, "compression"), "none");
        EXPECT_LT(path.find("&username="), path.find("&cpassword="));
        EXPECT_LT(path.find("&cpassword="), path.find("&starttime="));
        EXPECT_LT(path.find("&starttime="), path.find("&endtime="));
        EXPECT_LT(path.find("&endtime="), path.find("&compression="));
    }
}

// The newest fix is at 86399, so the start would be 86400, past the end of the query. That is a
// success with nothing to ask, not an error.
TEST_F(Tracking, NoQueryAtTheEndOfTheDay)
{
    VntTrackingAircraft one("vt-trainer");
    one.trackerId = "T9";
    one.addFix(47.0, 8.0, 1000.0, 86399);
    VntVPosClient fresh;
    fresh.configure("pilot", "secret", "127.0.0.1", server.port);
    fresh.addAircraft(&one);
    EXPECT_TRUE(fresh.queryFixes(86399));
    // Leaves time for a request sent by mistake to arrive before the list is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(server.requests().empty());
}

// One request serves all aircraft here, so its start is the earliest one needed. When the service
// is not live, b without fixes is left out and a's 36000 + 1 gives 10:00:01; when it is live, b
// counts from 0.
TEST_F(Tracking, PilotModeSkipsAircraftWithoutFixesUnlessLive)
{
    a.addFix(47.0, 8.0, 1000.0, 36000);
    client.queryFixes(86399);
    ASSERT_TRUE(server.waitFor(1));
    EXPECT_EQ(value(server.path(0), "starttime"), std::string(date) + "100001"); // b without fixes is skipped

    server.answer("/getprotocolinfo.php", "{date}" + std::string(date) + "{/date}\n");
    client.queryProtocolInfo();
    ASSERT_TRUE(client.isLive());
    client.useCompression = true;
    client.mode = VntVPosClient::VIEWER;
    client.queryFixes(86399);
    // Three requests by now: pilot data, protocol information and viewer data, the last at index
    // 2.
    ASSERT_TRUE(server.waitFor(3));
    EXPECT_EQ(server.path(2).rfind("/getviewerdata.php?", 0), 0u);
    EXPECT_EQ(value(server.path(2), "starttime"), std::string(date) + "000001"); // live: b pulls it down
    EXPECT_EQ(value(server.path(2), "compression"), "gzip");
}

// Competition mode sends a request per aircraft, each with its own start time. a has no fix and is
// asked for from 000001 although the service is not live, while b's 600 + 1 s gives 00:10:01.
TEST_F(Tracking, CompetitionAsksPerTrackerInIdOrder)
{
    client.setContest("club cup");
    client.mode = VntVPosClient::COMPETITION;
    b.addFix(47.0, 8.0, 1000.0, 600);
    client.queryFixes(86399);
    ASSERT_TRUE(server.waitFor(2));
    const std::string first = server.path(0), second = server.path(1);
    EXPECT_EQ(first.rfind("/gettrackerdata.php?querytype=getintfixes&contestname=club+cup&trackerid=T1&username=pilot"
                          "&cpassword=",
                          0),
              0u)
        << first;
    EXPECT_EQ(value(first, "starttime"), std::string(date) + "000001");
    EXPECT_NE(second.find("&trackerid=T2&"), std::string::npos);
    EXPECT_EQ(value(second, "starttime"), std::string(date) + "001001");
}

// A line is taken only with six fields, flag 1, the queried date, a registered id, a valid time
// and finite values in range. 1e999 overflows a double and so stands for an infinite value.
TEST_F(Tracking, FixLines)
{
    struct Case
    {
        std::string line;
        const char* tracker; // who gets it, "" for nobody
        double time;
    } cases[] = {
        {fix("T1", "20261217100000"), "T1", 36000},
        {fix("T2", "20261217100102"), "T2", 36062},
        {fix("T1", "202612171002"), "T1", 36120}, // 12-character stamp: second 0
        {fix("T1", "20261217110000", 47.0, "0"), "", 0},
        {fix("T1", "20261218110000"), "", 0},
        {fix("T7", "20261217110000"), "", 0},
        {"T1,20261217110000,47.0,8.0,1200\n", "", 0},
        {"T1,20261217110000,47.0,8.0,1200,1,extra\n", "", 0},
        {fix("T1", "2026121711"), "", 0},
        {fix("T1", "20261217250000"), "", 0},
        {fix("T1", "20261217110000", 91.0), "", 0},
        {"T1,20261217110000,1e999,8.0,1200,1\n", "", 0},
        {"T1,20261217110000,47.0,8.0,-1e999,1\n", "", 0},
        {"T1,20261217110000,47.0,200.0,1200,1\n", "", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        // A refused line must leave both aircraft as they were. Many of the refused lines carry
        // 11:00:00, 39600 s, which is later than the accepted times, so taking one by mistake
        // would show in the newest time.
        const double beforeA = last(a), beforeB = last(b);
        client.handleFixLine(c.line);
        const std::string t = c.tracker;
        EXPECT_EQ(last(a), t == "T1" ? c.time : beforeA) << c.line;
        EXPECT_EQ(last(b), t == "T2" ? c.time : beforeB) << c.line;
    }
}

// Tag lines pass through the same handler as fix lines. The service gives minutes and the client
// keeps seconds: 3 becomes 180. 900 is the value before a reply has set one, and unrelated tags on
// the line do no harm.
TEST_F(Tracking, DataDelayInMinutes)
{
    EXPECT_EQ(client.getDataDelay(), 900);
    client.handleFixLine("{datadelay}3{/datadelay}\n");
    EXPECT_EQ(client.getDataDelay(), 180);
    client.handleFixLine("{datadelay}15{/datadelay}{unitid}4{/unitid}\n");
    EXPECT_EQ(client.getDataDelay(), 900);
}

TEST_F(Tracking, FixRepliesPlainAndCompressed)
{
    const std::string first = fix("T1", "20261217100000") + fix("T2", "20261217100010");
    const std::string second = fix("T1", "20261217100100", 47.001) + "{datadelay}2{/datadelay}\n";
    struct Case
    {
        bool gzip;
        std::string body;
    } cases[] = {{false, first + second}, {true, gzipMember(first + second)}, {true, gzipMember(first) + gzipMember(second)}};
    // The same text is sent plain, as one gzip member and as two members back to back, and must
    // give the same result each time. T1 ends with two fixes, the newest at 10:01:00 or 36060 s,
    // and the delay of 2 minutes becomes 120 s.
    for (const Case& c : cases) {
        FakeTrackingServer local;
        VntVPosClient fresh;
        fresh.configure("pilot", "secret", "127.0.0.1", local.port);
        fresh.queryDate = date;
        fresh.useCompression = c.gzip;
        VntTrackingAircraft one("vt-trainer"), two("vt-trainer");
        one.trackerId = "T1";
        two.trackerId = "T2";
        fresh.addAircraft(&one);
        fresh.addAircraft(&two);
        local.answer("/getpilotdata.php", c.body);
        fresh.queryFixes(86399);
        EXPECT_EQ(last(one), 36060) << c.gzip;
        EXPECT_EQ(count(one), 2u);
        EXPECT_EQ(last(two), 36010);
        EXPECT_EQ(fresh.getDataDelay(), 120);
    }
}

// Cutting 20 bytes removes the 8-byte gzip trailer and the end of the deflate data. The failure
// must be reported and no fix from the reply may reach the aircraft.
TEST_F(Tracking, BrokenCompressedReplyIsLogged)
{
    const std::string member = gzipMember(fix("T1", "20261217100000") + std::string(3000, '\n'));
    client.useCompression = true;
    server.answer("/getpilotdata.php", member.substr(0, member.size() - 20));
    testing::internal::CaptureStderr();
    client.queryFixes(86399);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("zlib uncompress failed: Z_DATA_ERROR: in = "), std::string::npos) << err;
    EXPECT_EQ(last(a), 0.0);
}

TEST_F(Tracking, StopEndsThreadOnAHeldConnection)
{
    server.hold = true;
    ASSERT_TRUE(client.start());
    ASSERT_TRUE(server.waitFor(1));
    // Lets the client's thread get as far as waiting for the reply that the held connection does
    // not bring.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto before = std::chrono::steady_clock::now();
    client.stop();
    client.join();
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    // join() may return only once the thread has ended, so this limit shows that stop() breaks
    // into the wait instead of sitting out a long timeout.
    EXPECT_LT(waited, 3.0);
    server.hold = false;
}

TEST_F(Tracking, ThreadFeedsFixesWhileTheAircraftIsRead)
{
    server.answer("/getprotocolinfo.php", "{date}" + std::string(date) + "{/date}\n");
    server.answer("/getbannerinfo.php", "{time}4.5{/time}\n");
    server.answer("/getpilotdata.php", fix("T1", "20261217100000") + fix("T2", "20261217100005"));
    // With period 0 each pass after the first sends a fix query.
    client.queryPeriod = 0;
    ASSERT_TRUE(client.start());
    double seen = 0;
    for (int i = 0; i < 400 && seen == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        seen = last(a);
        // The results are ignored; the calls are there to read the client's state while its thread
        // writes it, which a thread checker would notice if a lock were missing.
        client.isLive();
        client.getBanners();
        client.getServerTime();
    }
    client.stop();
    client.join();
    EXPECT_EQ(seen, 36000);
    // b's line follows a's in the reply, so b may still lack its fix when the loop ends; it is
    // compared after join() instead.
    EXPECT_EQ(last(b), 36005);
    EXPECT_FLOAT_EQ(client.getBannerTime(), 4.5f);
}

// Banner names come from the server, so they must not be able to replace a file of the program's
// data folder, be it by a plain name or by a path with "..". The data folder is pointed at a
// scratch folder holding a single file with a name the server also offers.
TEST_F(Tracking, BannerNeverTouchesTheDataFolder)
{
    const fs::path data = fs::path(VT_BINARY_DIR) / "tracking-data";
    fs::remove_all(data);
    fs::create_directories(data);
    { std::ofstream(data / "help.txt") << "shipped help\n"; }
    const std::string savedDataDir = Btk::dataDir;
    Btk::dataDir = data.string();
    server.answer("/getbannerinfo.php", "{banner}help.txt{/banner}{banner}ads/../help.txt{/banner}\n");
    server.answer("/help.txt", "overwritten");
    server.answer("/ads..help.txt", "overwritten");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(client.queryBannerInfo());
    testing::internal::GetCapturedStderr();
    // Restored before the ASSERT below, which leaves the test at once on failure and would
    // otherwise leave later tests with the scratch folder.
    Btk::dataDir = savedDataDir;
    ASSERT_TRUE(server.waitFor(3));
    EXPECT_EQ(server.path(1), "/help.txt");
    EXPECT_EQ(server.path(2), "/ads..help.txt"); // the parser drops every "/"
    std::ifstream in(data / "help.txt");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "shipped help");
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 1);
    // The downloads are not pictures, so no banner results from them either.
    EXPECT_TRUE(client.getBanners().empty());
}

// Neither the password nor its coded forms may turn up in the debug log or on the console. The
// loop covers both dialects, since each codes the password differently.
TEST(TrackingSecrets, NeverShown)
{
    const fs::path logPath = fs::path(VT_BINARY_DIR) / "tracking-secrets.log";
    ASSERT_TRUE(BtkLogger::instance().open(logPath.string().c_str(), LOG_DEBUG, false));
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    std::vector<std::string> coded;
    for (bool salted : {false, true}) {
        FakeTrackingServer server;
        server.answer("/getprotocolinfo.php", "{date}20261217{/date}\n");
        server.answer("/getpilotdata.php", "T1,20261217100000,47.0,8.0,1200,1\n");
        VntVPosClient client;
        client.setService("127.0.0", "pepper");
        client.configure("pilot", "secret", salted ? "127.0.0.1" : "localhost", server.port);
        EXPECT_EQ(client.ownDialect(), !salted);
        client.queryDate = "20261217";
        client.setContest("cup");
        VntTrackingAircraft one("vt-trainer");
        one.trackerId = "T1";
        client.addAircraft(&one);
        client.queryPeriod = 0;
        client.sleepOneWakeUp = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
        client.start();
        for (int i = 0; i < 400; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Taken after the sleep and released at the end of each round, so the client's thread
            // can add its fix while this loop sleeps.
            BtkScopedLock guard(one.fixLock);
            if (one.getLastFixTime() > 0)
                break;
        }
        client.stop();
        client.join();
        client.mode = VntVPosClient::COMPETITION;
        // Adds the competition query, which writes its own log line. It runs on the test's thread
        // and only after join(), so the mode is not changed under the running thread.
        client.getTrackerdata(&one, 0, 86399);
        coded.push_back(client.getCodedPassword());
        ASSERT_TRUE(server.waitFor(4));
    }
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    BtkLogger::instance().open(nullptr, LOG_INFO, false);
    std::ifstream in(logPath);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The query lines must be present in log and output first; otherwise the searches below would
    // pass on empty text.
    ASSERT_NE(log.find("Send HTTP Query: /getpilotdata.php"), std::string::npos) << log;
    ASSERT_NE(log.find("getTrackerdata: Send HTTP Query"), std::string::npos);
    ASSERT_NE(out.find("send: GET /getpilotdata.php"), std::string::npos) << out;
    for (const std::string& secret : {std::string("secret"), coded[0], coded[1]}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        EXPECT_EQ(out.find(secret), std::string::npos) << secret;
    }
}

} // namespace

namespace {

// The registry holds one aircraft per tracker id, the latest winning. An aircraft with an empty id
// is not registered, so a line with an empty id finds nobody.
TEST_F(Tracking, RegistrationByTrackerId)
{
    VntTrackingAircraft later("vt-trainer"), nameless("vt-trainer");
    later.trackerId = "T1";
    client.addAircraft(&later); // replaces a under the same id
    client.addAircraft(&nameless);
    client.handleFixLine(fix("T1", "20261217100000"));
    client.handleFixLine(fix("", "20261217100000"));
    EXPECT_EQ(last(later), 36000);
    EXPECT_EQ(last(a), 0);
    EXPECT_EQ(last(nameless), 0);
}

TEST_F(Tracking, QueryPeriodOfTheThread)
{
    // Wake-ups counted by the injected clock; fix queries as the period allows.
    struct Case
    {
        int32_t period;
    } cases[] = {{-1}, {0}, {3}};
    for (const Case& c : cases) {
        FakeTrackingServer local;
        local.answer("/getprotocolinfo.php", "{vposprotocol}1{/vposprotocol}\n");
        VntVPosClient fresh;
        fresh.configure("pilot", "secret", "127.0.0.1", local.port);
        fresh.queryDate = date;
        fresh.queryPeriod = c.period;
        // Counted on the client's thread and polled here, hence atomic. It may go beyond 12 before
        // stop() takes effect, so the expected number is worked out from the final count after
        // join().
        std::atomic<int> wakeUps{0};
        fresh.sleepOneWakeUp = [&] {
            ++wakeUps;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        };
        ASSERT_TRUE(fresh.start());
        for (int i = 0; i < 500 && wakeUps < 12; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        fresh.stop();
        fresh.join();
        // Wake-up w ends pass w; pass 1 asks for the information, fix passes follow at
        // 2, 2 + period, ... A negative period, compared unsigned, never comes round.
        const int w = wakeUps;
        // With 12 wake-ups, period 0 gives passes 2 to 12, which is 11 queries, and period 3 gives
        // passes 2, 5, 8 and 11, which is 13 / 3 = 4. The + 2 below stands for the protocol and
        // banner requests of pass 1.
        const size_t expected = c.period < 0 ? 0 : c.period == 0 ? size_t(w - 1) : size_t(w + 1) / 3;
        local.waitFor(expected + 2);
        const auto requests = local.requests();
        ASSERT_GE(requests.size(), 2u);
        EXPECT_EQ(requests[0].rfind("GET /getprotocolinfo.php", 0), 0u);
        EXPECT_EQ(requests[1].rfind("GET /getbannerinfo.php", 0), 0u);
        size_t fixQueries = 0;
        for (size_t i = 2; i < requests.size(); ++i)
            fixQueries += requests[i].rfind("GET /getpilotdata.php", 0) == 0;
        EXPECT_EQ(fixQueries, expected) << c.period << " after " << w << " wake-ups";
        EXPECT_EQ(fixQueries + 2, requests.size()) << "information is asked for only once";
    }
}

} // namespace

namespace {

// Encodes a plain red picture of the given size in memory, so that each banner can be told from
// the others by its size.
std::string pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::string(bytes.constData(), size_t(bytes.size()));
}

TEST_F(Tracking, BannersLoadInOrderAndLeaveNoFile)
{
    const fs::path temp = fs::temp_directory_path();
    auto leftovers = [&] {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(temp))
            n += entry.path().filename().string().rfind("vt-banner-", 0) == 0;
        return n;
    };
    // Files left by earlier runs are counted too, so the test compares before and after and does
    // not expect 0.
    const int before = leftovers();
    server.answer("/getbannerinfo.php", "{banner}wide.png{/banner}{time}7{/time}\n{banner}broken.png{/banner}"
                                        "{banner}tall.png{/banner}\n");
    server.answer("/wide.png", pngBytes(8, 2));
    server.answer("/broken.png", "not a picture");
    server.answer("/tall.png", pngBytes(2, 8));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(client.queryBannerInfo());
    testing::internal::GetCapturedStderr();
    const auto banners = client.getBanners();
    // The broken picture between the two good ones is skipped without ending the list, and the
    // good ones keep the order of the reply.
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_EQ(banners[0]->getWidth(), 8);
    EXPECT_EQ(banners[1]->getWidth(), 2);
    EXPECT_EQ(banners[1]->getHeight(), 8);
    EXPECT_FLOAT_EQ(client.getBannerTime(), 7.0f);
    EXPECT_EQ(leftovers(), before);
}

} // namespace

namespace {

// The flight screen's calls in its order reach the client, and its thread feeds the
// registered tracking aircraft; another kind of aircraft is not registered.
TEST(TrackingLink, FlightScreenCallsReachTheClient)
{
    FakeTrackingServer server;
    server.answer("/getprotocolinfo.php", "{date}20261217{/date}\n");
    server.answer("/gettrackerdata.php", gzipMember("T1,20261217100000,47.0,8.0,1200,1\n"));
    VntTrackingLink link("tracking.example", "pepper", true);
    VntTrackingClient& screen = link;
    screen.configure("pilot", "secret", "127.0.0.1", server.port);
    screen.date = "20261217";
    screen.setContest("cup");
    // Mode 2 set through the screen's interface has to arrive as the client's competition mode,
    // which shows in the /gettrackerdata.php path further down.
    screen.mode = 2;
    screen.dataInterval = 0;
    VntTrackingAircraft tracked("vt-trainer");
    tracked.trackerId = "T1";
    VntAircraft other("vt-trainer");
    screen.setDataDelay(120);
    EXPECT_EQ(link.client.getDataDelay(), 120);
    const double t = screen.getServerTime();
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 86400.0);
    screen.addAircraft(&other);
    screen.addAircraft(&tracked);
    link.client.sleepOneWakeUp = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    screen.start();
    // The thread asks for protocol information, then banners, then fixes, so the tracker query is
    // the third request, at index 2.
    ASSERT_TRUE(server.waitFor(3));
    double newest = 0;
    for (int i = 0; i < 400 && newest == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        BtkScopedLock guard(tracked.fixLock);
        newest = tracked.getLastFixTime();
    }
    screen.stop();
    screen.join();
    EXPECT_EQ(newest, 36000);
    const std::string path = server.path(2);
    EXPECT_EQ(path.rfind("/gettrackerdata.php?querytype=getintfixes&contestname=cup&trackerid=T1&", 0), 0u) << path;
    EXPECT_NE(path.find("&compression=gzip"), std::string::npos);
    EXPECT_TRUE(link.client.ownDialect());
    EXPECT_TRUE(link.client.isLive());
    // What the HUD reads is the client's own state, not the null status.
    VntTrackingStatus& status = screen.status();
    EXPECT_TRUE(status.hasClient());
    EXPECT_TRUE(status.isLive());
    EXPECT_EQ(status.getDataDelay(), 120);
    EXPECT_EQ(status.getBanners().size(), link.client.getBanners().size());
    EXPECT_FLOAT_EQ(status.getBannerTime(), link.client.getBannerTime());
    EXPECT_FALSE(VntNullTrackingClient().status().hasClient());
}

} // namespace

namespace {

TEST_F(Tracking, CompressedBodyIsCapped)
{
    std::string reply;
    for (int i = 0; i < 200; ++i)
        reply += fix("T1", "20261217100000");
    const std::string body = gzipMember(reply);
    client.useCompression = true;
    // One byte below the size of the body: the whole reply is dropped with a message and no fix is
    // taken from it. A limit equal to the size, set further down, lets the same body through, so
    // the limit itself is still allowed.
    client.maxCompressedBody = body.size() - 1;
    server.answer("/getpilotdata.php", body);
    testing::internal::CaptureStderr();
    client.queryFixes(86399);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Compressed tracking reply passes"), std::string::npos) << err;
    EXPECT_EQ(last(a), 0.0);
    client.maxCompressedBody = body.size();
    client.queryFixes(86399);
    EXPECT_EQ(last(a), 36000);
}

} // namespace
