// The launcher's login and logout against a scripted server on 127.0.0.1, over the demo
// data: the bytes it sends, what a server's reply sets and locks, and how every refusal or
// broken reply ends.
#include "ScriptedMpServer.h"
#include "SituationFileFixture.h"

#include "base/BtkMachineId.h"
#include "launcher/analysis/LogBook.h"
#include "launcher/setup/FlightsDialog.h"
#include "launcher/setup/WindLayerDialog.h"
#include "net/protocol/VntNetSession.h"
#include "ui_MultiplayerWidget.h"

#include <QDate>
#include <QPushButton>

#include <functional>

namespace {

// Only the name and the position differ between points; the remaining values are the same for all
// of them.
VntTaskPoint point(const char* name, double lat, double lon)
{
    VntTaskPoint p;
    p.name = name;
    p.lat = lat;
    p.lon = lon;
    p.elevation = 500;
    p.oz = 0;
    p.radius = 500;
    return p;
}

// Starts each test with a window set to log in to the scripted server as "Ace", an empty log and
// no recorded boxes. A test queues a reply, calls connectMP() and then reads the result from three
// places: the window's pages, the recorded boxes and the log file.
class MpLogin : public SituationWindow
{
public:
    void SetUp() override
    {
        SituationWindow::SetUp();
        setFixedState();
        log = folders.root.write("login.log", "");
        // The log is opened at debug level on a fresh file, because the tests look for the text of
        // single lines in it.
        BtkLogger::instance().open(log.c_str(), LOG_DEBUG, false);
        mp().setHostname("127.0.0.1");
        mp().setPort(server.port);
        mp().setNickname("Ace");
        server.answerSpareLogins({bytesOf(info())}); // the logout's own login
        // Forgets boxes shown during the set-up, since tests count the boxes and read them by
        // index.
        prompts.prompts.clear();
    }
    MultiplayerWidget& mp() const { return *window->multiplayerWidget(); }
    // Reads the whole file, which is not emptied between the logins of one test. In a loop, a line
    // proves something about its own case only if no earlier case logs the same text.
    std::string logText() const { return TempDir::read(log); }

    // A reply the demo data can take: the demo scenery, its field, a wind layer, a task.
    VntNetServerInfo info() const
    {
        VntNetServerInfo i;
        i.playerId = 7;
        i.serverFlags = 27;
        i.month = 8;
        i.day = 21;
        // Half a second before midnight: the page must show 235959, so the fraction is dropped and
        // not rounded up to the next day.
        i.serverTime = 86399.5f;
        // Must be the scenery that is loaded now; a name that is not installed makes the login
        // fail, as one of the refusal cases shows.
        i.sceneryId = window->locationDialog()->currentScenery()->name().toStdString();
        i.airport = "Demo Valley";
        i.runway = "36";
        // Strengths travel as whole numbers, this one in hundredths (2.5 as 250) and those of the
        // wind layers in tenths (5.5 as 55). Values with more decimals would not come back equal.
        i.thermalStrength = 2.5;
        i.thermalRadius = 400;
        i.thermalCeiling = 2500;
        i.cloudBase = 2200;
        i.maxThermals = 2000;
        i.windStrength = 30;
        i.windDirection = 270;
        i.windLayers = {{1000, 250, 5.5}, {3000, 280, 12}};
        i.startGateTime = 13 * 3600;
        i.regattaStart = 1;
        i.startGateAltitude = 1200;
        i.task = {point("Demo Valley", 47.09, 10.16), point("Ridge North", 47.21, 10.1),
                  point("Lake", 47.02, 10.25)};
        i.motd = "Welcome";
        return i;
    }
    // Encodes with the program's own writer, so the scripted replies follow its format. The test
    // that cuts replies builds the same bytes field by field and compares the two.
    static std::vector<uint8_t> bytesOf(const VntNetServerInfo& i)
    {
        VntNetMessage m;
        writeServerInfo(m, i);
        return m.bytes();
    }
    // Takes the state of the new-task button as the sign for the whole editor: disabled means
    // locked by the server.
    bool editorLocked() const
    {
        return !window->locationDialog()->taskDialog()->findChild<QPushButton*>("newTaskButton")->isEnabled();
    }

    ScriptedMpServer server;
    std::string log;
    RecordingPrompts prompts;
};

TEST_F(MpLogin, LoginSendsTheVersionMachineAndNamesAndAFullReplySetsThePages)
{
    // The reply has to be queued before the call, because connectMP() returns when the login has
    // been decided, and the checks below follow without waiting.
    server.answerNextLogin({bytesOf(info())});
    ASSERT_TRUE(window->connectMP());

    std::vector<MpPacket> got = server.received();
    ASSERT_EQ(got.size(), 1u);
    const uint32_t id = Btk::machineId();
    // The machine id goes out low byte first whatever the machine's own byte order: 0x11223344
    // becomes 44 33 22 11.
    std::vector<uint8_t> expected = {0x03, 1, 8, uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
    // Two UTF-8 texts follow, the log book's pilot name and then the nickname, each closed by a
    // zero byte; "Ace" is 41 63 65 00.
    for (const QString& text : {window->logBook()->pilotName(), QString("Ace")}) {
        const QByteArray utf8 = text.toUtf8();
        expected.insert(expected.end(), utf8.begin(), utf8.end());
        expected.push_back(0);
    }
    EXPECT_EQ(got[0].bytes, expected);
    EXPECT_TRUE(got[0].reliable);
    EXPECT_EQ(got[0].channel, 0);

    EXPECT_TRUE(window->mpConnected);
    EXPECT_TRUE(window->multiplayerMode);
    EXPECT_EQ(window->mpPlayerId, 7);
    WeatherDialog& weather = *window->weatherDialog();
    // The reply has a day and a month but no year, so the page takes the current one: day 21,
    // month 8 gives "2108" and the year.
    EXPECT_EQ(weather.getDate(), QString("2108%1").arg(QDate::currentDate().year()));
    EXPECT_EQ(weather.getTime(), "235959");
    EXPECT_DOUBLE_EQ(weather.getThermalStrength(), 2.5);
    EXPECT_DOUBLE_EQ(weather.getThermalRadius(), 400);
    EXPECT_DOUBLE_EQ(weather.getThermalCeiling(), 2500);
    EXPECT_DOUBLE_EQ(weather.getCloudBase(), 2200);
    EXPECT_EQ(weather.getThermalActivity(), 2000);
    EXPECT_EQ(weather.getWindStrength(), 30);
    EXPECT_EQ(weather.getWindDirection(), 270);
    const QList<WindLayerData> layers = weather.windLayerDialog()->getWindLayers();
    ASSERT_EQ(layers.size(), 2);
    EXPECT_DOUBLE_EQ(layers[0].altitude, 1000);
    EXPECT_DOUBLE_EQ(layers[0].direction, 250);
    EXPECT_DOUBLE_EQ(layers[0].strength, 5.5);
    EXPECT_DOUBLE_EQ(layers[1].strength, 12);
    TaskDialog& task = *window->locationDialog()->taskDialog();
    EXPECT_EQ(task.getStartGateOpenTime(), 13 * 3600);
    EXPECT_TRUE(task.isRegattaStart());
    EXPECT_DOUBLE_EQ(task.getStartGateAltitude(), 1200);
    ASSERT_NE(task.getTask(), nullptr);
    ASSERT_EQ(task.getTask()->points.size(), 3u);
    EXPECT_EQ(task.getTask()->points[1].name, "Ridge North");

    EXPECT_TRUE(editorLocked());
    EXPECT_FALSE(window->taskListDialog()->isEnabled());
    // The title carries the host alone, while the status text adds the port.
    EXPECT_EQ(window->windowTitle(), "Ventora Simulator [127.0.0.1]");
    EXPECT_EQ(mp().form()->connection_status_->text(), QString("Connected to: 127.0.0.1:%1").arg(server.port));
    EXPECT_EQ(mp().form()->connect_button_->text(), "Disconnect");
    EXPECT_FALSE(mp().form()->hostname_->isEnabled());
    EXPECT_TRUE(prompts.prompts.empty());
    EXPECT_NE(logText().find("Client connected, player id = 7"), std::string::npos);
}

// Walks the limits of three rules. A start gate time below 1 means an open start, reported as -1:
// 0 and -5 are open, 1 is not. A task of two or more points locks the editor and the task list,
// while one point or none leaves them free. The reply's wind layers replace those on the page.
TEST_F(MpLogin, StartGateTaskSizeAndLayerCountDecideOpenStartAndTheLocks)
{
    struct Case
    {
        const char* name;
        int32_t startGate;
        size_t taskPoints;
        size_t layers;
        bool open;
        bool locked;
    };
    const Case cases[] = {
        {"gate at 0", 0, 2, 0, true, true},
        {"gate before midnight", -5, 3, 1, true, true},
        {"gate at one second", 1, 2, 2, false, true},
        {"one point", 3600, 1, 2, false, false},
        {"no task", 3600, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the previous case's login, so its locks cannot carry over; in the first case
        // nothing is connected yet and the call must cope with that.
        window->disconnectMP();
        // A layer of the user's own, there to be removed: without it, a reply with no layers would
        // pass even if the old list were kept.
        window->weatherDialog()->windLayerDialog()->addWindLayer({500, 90, 3});
        VntNetServerInfo i = info();
        i.startGateTime = c.startGate;
        // The full reply has three points and no case asks for more, so this just cuts the task
        // short; 2 keeps "Demo Valley" and "Ridge North".
        i.task.resize(c.taskPoints);
        i.windLayers.resize(c.layers, {2000, 200, 8});
        server.answerNextLogin({bytesOf(i)});
        ASSERT_TRUE(window->connectMP());
        TaskDialog& task = *window->locationDialog()->taskDialog();
        // Compares two truth values, so a case that is not open accepts any time but -1.
        EXPECT_EQ(task.getStartGateOpenTime() == -1, c.open);
        EXPECT_EQ(editorLocked(), c.locked);
        EXPECT_EQ(window->taskListDialog()->isEnabled(), !c.locked);
        EXPECT_EQ(size_t(window->weatherDialog()->windLayerDialog()->getWindLayers().size()), c.layers);
    }
}

// Each case gives the messages the server answers with, the text of the last box and a piece of
// the log. In the opcode case a valid reply follows the unknown message, and the login must still
// fail: the first message decides.
TEST_F(MpLogin, RefusalsAndBrokenRepliesShowTheirBoxAndLogTheirLine)
{
    const QString tryAgain = "Connection failed!\nPlease try again, or try another server.";
    VntNetServerInfo old = info();
    // Everything else in this reply is valid, so the version, 1.7 against the 1.8 the launcher
    // sends, is the one reason left for the refusal.
    old.versionMinor = 7;
    VntNetServerInfo elsewhere = info();
    // Contains markup characters on purpose, so the box shows whether the server's text is escaped
    // before it goes into rich text.
    elsewhere.sceneryId = "Alps <b>&";
    struct Case
    {
        const char* name;
        std::vector<std::vector<uint8_t>> reply;
        QString text;
        std::string line;
    };
    const Case cases[] = {
        {"full", {{VntNet::SERVER_FULL}}, "<p>The server is currently full. <p>Please try again later", "opcode = 0xA6"},
        {"too old",
         {{VntNet::VERSION_TOO_OLD}},
         "<p>Your Ventora version is too old.<p>Please upgrade to the latest version at\n"
         "<a href=\"https://ventora.example.org\">https://ventora.example.org</a>",
         "opcode = 0xA8"},
        {"version 1.7",
         {bytesOf(old)},
         "<p>Your Ventora version is not compatible with this server.<p>Please try another server.",
         "SERVER_INFO:"},
        {"unknown opcode first", {{VntNet::CHAT_MSG, 1, 'x', 0}, bytesOf(info())}, tryAgain,
         "Unknown opcode: 0xB received"},
        {"scenery not installed", {bytesOf(elsewhere)}, tryAgain, "  Scenery = Alps <b>&"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes are dropped before each case, so after the loop the list holds those of the last
        // case alone. The checks below the loop read them by index, which is why "scenery not
        // installed" must stay last in the table.
        prompts.prompts.clear();
        // The date before the login; the refused reply for version 1.7 carries 21 August, which
        // must not reach the page.
        const std::string before = window->weatherDialog()->getDate().toStdString();
        server.answerNextLogin(c.reply);
        EXPECT_FALSE(window->connectMP());
        ASSERT_FALSE(prompts.prompts.empty());
        EXPECT_EQ(prompts.prompts.back().title, "Connection failed!");
        EXPECT_EQ(prompts.prompts.back().text, c.text);
        EXPECT_NE(logText().find(c.line), std::string::npos) << c.line;
        EXPECT_FALSE(window->mpConnected);
        EXPECT_FALSE(window->multiplayerMode);
        EXPECT_EQ(window->windowTitle(), "Ventora Simulator");
        EXPECT_EQ(window->weatherDialog()->getDate().toStdString(), before);
    }
    // The missing scenery is named in its own box before the failure, as text.
    ASSERT_GE(prompts.prompts.size(), 2u);
    // This box comes first and the general failure box second; `<b>&` in the name has become
    // `&lt;b&gt;&amp;`, inside the message's own bold tags.
    EXPECT_EQ(prompts.prompts[0].title, "error");
    EXPECT_EQ(prompts.prompts[0].text, "This server requires the <b>Alps &lt;b&gt;&amp;</b> scenery to be installed.\n"
                                       "Please check your installation");
}

// Each field cut off in turn: its own error line, the "try again" box and no value applied,
// not even the fields read before the cut.
TEST_F(MpLogin, AReplyCutAtAnyFieldLogsThatFieldAndChangesNothing)
{
    // One wind layer is enough to reach the three errors of a layer, and it keeps the list below
    // to the lines of layer 0.
    VntNetServerInfo full = info();
    full.windLayers = {{1000, 250, 5.5}};
    // The fields' ends, built in their order; the whole must be what the server writes.
    VntNetMessage m;
    // Each entry pairs the message size before a field is written, which is the offset where that
    // field starts, with the error expected when it is missing. After the opcode byte, the major
    // version starts at 1 and the server time at 7.
    std::vector<std::pair<size_t, std::string>> fields;
    const auto field = [&](const std::string& line, const std::function<void()>& write) {
        fields.push_back({m.size(), line});
        write();
    };
    // Written outside field(), because a cut before the opcode leaves an empty message, which has
    // a test of its own below.
    m.writeUInt8(VntNet::SERVER_INFO);
    field("missing server major version!", [&] { m.writeUInt8(1); });
    field("missing server minor version!", [&] { m.writeUInt8(8); });
    field("missing player id!", [&] { m.writeUInt8(full.playerId); });
    field("missing server flags!", [&] { m.writeUInt8(full.serverFlags); });
    field("missing month!", [&] { m.writeUInt8(full.month); });
    field("missing day!", [&] { m.writeUInt8(full.day); });
    field("missing server time!", [&] { m.writeFloat(full.serverTime); });
    field("missing scenery ID", [&] { m.writeString(full.sceneryId); });
    field("missing airport", [&] { m.writeString(full.airport); });
    field("missing runway", [&] { m.writeString(full.runway); });
    // The scaled form of the strength 2.5, in hundredths; the layer strength further down is 5.5
    // in tenths, thus 55.
    field("missing thermal strength!", [&] { m.writeUInt16(250); });
    field("missing thermal radius!", [&] { m.writeUInt16(400); });
    field("missing thermal ceiling!", [&] { m.writeUInt16(2500); });
    field("missing cloud base!", [&] { m.writeUInt16(2200); });
    field("missing thermal max_num!", [&] { m.writeUInt16(2000); });
    field("missing simple wind str!", [&] { m.writeUInt16(30); });
    field("missing simple wind dir.!", [&] { m.writeUInt16(270); });
    field("missing num. layers!", [&] { m.writeUInt8(1); });
    field("missing wind layer 0 alt!", [&] { m.writeUInt16(1000); });
    field("missing wind layer 0 dir!", [&] { m.writeUInt16(250); });
    field("missing wind layer 0 str!", [&] { m.writeUInt16(55); });
    field("missing start gate time", [&] { m.writeUInt32(13 * 3600); });
    field("missing regatta start", [&] { m.writeUInt8(1); });
    field("missing start gate altitude", [&] { m.writeUInt32(1200); });
    field("parse task failed", [&] { m.writeTask(full.task); });
    field("missing MOTD", [&] { m.writeString(full.motd); });
    // Guards the table: if the writer gains, loses or reorders a field, the test stops here
    // instead of cutting at wrong offsets and blaming the wrong field.
    ASSERT_EQ(m.bytes(), bytesOf(full));

    WeatherDialog& weather = *window->weatherDialog();
    for (size_t i = 0; i < fields.size(); ++i) {
        const auto& [end, line] = fields[i];
        SCOPED_TRACE(line);
        // Half of a field of 2 to 4 bytes, else none of it.
        const size_t next = i + 1 < fields.size() ? fields[i + 1].first : m.size();
        // The server time fills bytes 7 to 10, so next - end is 4 and the cut is at 9, leaving
        // half a float. A one-byte field is left out whole, since half of 1 rounds down to
        // nothing. The last field has no successor, so the message size serves as its end.
        const size_t cut = next - end >= 2 && next - end <= 4 ? end + (next - end) / 2 : end;
        prompts.prompts.clear();
        server.answerNextLogin({std::vector<uint8_t>(m.bytes().begin(), m.bytes().begin() + long(cut))});
        EXPECT_FALSE(window->connectMP());
        // Exactly one box: the missing field itself is reported in the log and not to the user.
        ASSERT_EQ(prompts.prompts.size(), 1u);
        EXPECT_EQ(prompts.prompts[0].text, "Connection failed!\nPlease try again, or try another server.");
        EXPECT_NE(logText().find("VntNet::SERVER_INFO: " + line), std::string::npos);
        // The reply's time would show as 235959. Most cuts come after that field, so this holds
        // only if values are applied once the whole reply has been read.
        EXPECT_EQ(weather.getTime(), "123000");
        // Still the value for "no player", although the cuts after the player id have already
        // delivered a 7.
        EXPECT_EQ(window->mpPlayerId, -1);
        EXPECT_FALSE(editorLocked());
    }
}

// Calls the parser directly, without a server. The cut replies above cannot cover this, as even
// the shortest of them keeps its opcode byte.
TEST_F(MpLogin, AnEmptyMessageCannotBeHandled)
{
    VntNetMessage empty;
    EXPECT_FALSE(window->parsePacket(empty));
    EXPECT_NE(logText().find("VntClient: Read opcode failed!"), std::string::npos);
}

TEST_F(MpLogin, LogoutSendsThePlayerIdUnreliablyAndUnlocksEvenWithTheServerDown)
{
    server.answerNextLogin({bytesOf(info())});
    ASSERT_TRUE(window->connectMP());
    window->connectDisconnectMP();
    // The logout is sent without delivery guarantee or reply, so the test waits until the server
    // has seen it before it reads the last packet.
    ASSERT_TRUE(server.waitFor(VntNet::LOGOUT));
    const MpPacket logout = server.received().back();
    // The opcode and the player id that the login reply assigned, nothing more.
    EXPECT_EQ(logout.bytes, (std::vector<uint8_t>{VntNet::LOGOUT, 7}));
    EXPECT_FALSE(logout.reliable);
    // The login went over channel 0 and reliably; the logout uses channel 1.
    EXPECT_EQ(logout.channel, 1);

    server.answerNextLogin({bytesOf(info())});
    ASSERT_TRUE(window->connectMP());
    // Changing the port after the login is enough to lose the server, because the logout makes a
    // contact of its own with the address now on the page.
    mp().setPort(9); // nobody there
    window->disconnectMP();
    // From here on the state must be that of a normal logout: failing to reach the server may not
    // leave the user locked in multiplayer mode.
    EXPECT_FALSE(window->mpConnected);
    EXPECT_FALSE(window->multiplayerMode);
    EXPECT_EQ(window->windowTitle(), "Ventora Simulator");
    EXPECT_EQ(mp().form()->connection_status_->text(), "Not connected");
    EXPECT_EQ(mp().form()->connect_button_->text(), "Connect");
    EXPECT_TRUE(mp().form()->hostname_->isEnabled());
    EXPECT_TRUE(mp().form()->server_list_->isEnabled());
    EXPECT_FALSE(editorLocked());
    EXPECT_TRUE(window->taskListDialog()->isEnabled());
    EXPECT_TRUE(window->weatherDialog()->findChild<QWidget*>("wind_dial_")->isEnabled());
    EXPECT_NE(logText().find("MP Disconnect: No contact with server, already disconnected?"), std::string::npos);
}

TEST_F(MpLogin, NoServerAtAllShowsTheConnectBox)
{
    // With nothing answering on this port, the attempt ends before any reply can be read, and the
    // box differs from the "try again" one of a broken reply.
    mp().setPort(9);
    EXPECT_FALSE(window->connectMP());
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].text, "Could not connect to multiplayer server.\nPlease check server name and try again.");
}

} // namespace
