// The multiplayer page's join side: the server list from a stand-in web service and from
// a UDP responder on 127.0.0.1, the row selection, the info page address, the host
// page's Internet address and the pilot name check.
#include "LauncherTestSupport.h"

#include "base/BtkLogger.h"
#include "launcher/app/MultiplayerServerList.h"
#include "launcher/app/MultiplayerWidget.h"
#include "net/protocol/VntNet.h"
#include "net/protocol/VntNetScan.h"
#include "server/FakeWebService.h"
#include "support/LoopbackPort.h"
#include "ui_MultiplayerWidget.h"

#include <QElapsedTimer>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Answers every datagram that reaches it with the scripted datagrams, from 127.0.0.1.
class ScanResponder
{
public:
    // The thread uses this object through its address and starts in the body, not in the
    // initialiser list, since stop_ is declared after thread_ and would not exist yet.
    explicit ScanResponder(std::vector<std::vector<uint8_t>> answers) : answers_(std::move(answers))
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        // Set before the thread starts and not changed later, so tests may read the port without
        // the lock.
        port = bindLoopback(fd_);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                // Waits 10 ms at most, so the loop keeps looking at stop_. A plain blocking
                // receive would leave the destructor waiting in join() if no further datagram
                // came.
                if (::poll(&p, 1, 10) <= 0)
                    continue;
                uint8_t request[64];
                sockaddr_in from{};
                // recvfrom() overwrites this with the sender's address length, so it has to be set
                // to the full size again for each datagram.
                socklen_t length = sizeof from;
                const ssize_t n = ::recvfrom(fd_, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &length);
                if (n > 0) {
                    // The test's thread reads the list through requests(). The lock ends with this
                    // block, before the answers go out; answers_ needs none, as it does not change
                    // once the thread runs.
                    std::lock_guard<std::mutex> guard(mutex_);
                    requests_.push_back(std::vector<uint8_t>(request, request + n));
                }
                for (const std::vector<uint8_t>& answer : answers_)
                    ::sendto(fd_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
            }
        });
    }
    ~ScanResponder()
    {
        // The order matters: tell the thread to stop, wait for it, then close the socket. Closing
        // first would let the thread poll a descriptor that is no longer its own.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    // Hands out a copy, so the caller can walk through it while the thread goes on adding
    // requests.
    std::vector<std::vector<uint8_t>> requests()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return requests_;
    }
    int port = -1;

private:
    std::vector<std::vector<uint8_t>> answers_;
    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> requests_;
    int fd_ = -1;
    std::thread thread_;
    // Written by the test's thread and read by the responder's, hence atomic.
    std::atomic<bool> stop_{false};
};

std::vector<uint8_t> scanAnswer(const VntNetScanReply& reply)
{
    VntNetMessage m;
    writeScanReply(m, reply);
    return m.bytes();
}

// The count is the item's own, not the tree's: a row with fewer texts gives a shorter list and
// fails the comparison.
QStringList rowTexts(const QTreeWidgetItem* item)
{
    QStringList texts;
    for (int c = 0; c < item->columnCount(); ++c)
        texts << item->text(c);
    return texts;
}

// Gives each test a page whose web service is a local fake and whose scan goes to a port without a
// responder. Tests that want local rows start a ScanResponder and point the scan at its port.
class MpPage : public testing::Test
{
public:
    void SetUp() override
    {
        launcherApplication();
        log = folders.root.write("page.log", "");
        BtkLogger::instance().open(log.c_str(), LOG_DEBUG, false);
        // The scan target belongs to the class and not to one page, so it outlives the page. It is
        // set here and put back in TearDown(), or a later test would scan the port of a responder
        // that is gone.
        MultiplayerWidget::setScanTarget("127.0.0.1", 9);
        page = std::make_unique<MultiplayerWidget>(nullptr);
        page->setWebServer(QString::fromStdString(web.url()));
        prompts.prompts.clear();
    }
    void TearDown() override
    {
        // The page goes first, while its log and scan target are still in place.
        page.reset();
        MultiplayerWidget::setScanTarget("127.0.0.1", 9);
        // The logger is shared by the whole process; this takes it off the log file of this test.
        BtkLogger::instance().open("/dev/null", LOG_ERROR, true);
    }
    QTreeWidget& list() const { return *page->form()->server_list_; }
    std::string logText() const { return TempDir::read(log); }
    // The scan waits a tenth of a second for answers, as the page's rule says; on a busy
    // machine the responder's thread may get no core that soon, and as a pilot would, the
    // test refreshes again, until the list holds `rows` rows (10 s at most). The stand-in
    // web service answers each refresh with `webBody` when one is given.
    void refreshUntil(int rows, const char* webBody = nullptr)
    {
        QElapsedTimer clock;
        clock.start();
        // Refreshes at least once, even if the list already has enough rows from before.
        do {
            // A null pointer leaves the web service alone, while "" queues an empty body, so
            // callers can ask for a web list without rows.
            if (webBody)
                web.reply(webBody);
            page->refreshServerList();
        } while (list().topLevelItemCount() < rows && clock.elapsed() < 10000);
    }

    LauncherFolders folders;
    std::string log;
    FakeWebService web;
    RecordingPrompts prompts;
    std::unique_ptr<MultiplayerWidget> page;
};

// A line holds id, name, host, port, scenery, players and places, parted by ":#:", and may go on
// with a ninth field for the distance. The row shows them in another order, and the id is not
// shown at all but kept as user data of column 0.
TEST_F(MpPage, WebListLinesBecomeRowsWithTheirIds)
{
    struct Case
    {
        const char* name;
        std::string body;
        std::vector<QStringList> rows;
        std::vector<QString> ids;
    };
    const QStringList alps{"Alps Cup", "Alps", "3/8", "-", "192.0.2.10", "16110", "Internet"};
    const Case cases[] = {
        {"seven fields", "7:#:Alps Cup:#:192.0.2.10:#:16110:#:Alps:#:3:#:8", {alps}, {"7"}},
        {"distance 123.9", "7:#:Alps Cup:#:192.0.2.10:#:16110:#:Alps:#:3:#:8:#:any:#:123.9",
         {{"Alps Cup", "Alps", "3/8", "123 km", "192.0.2.10", "16110", "Internet"}}, {"7"}},
        {"distance 0", "7:#:Alps Cup:#:192.0.2.10:#:16110:#:Alps:#:3:#:8:#:any:#:0", {alps}, {"7"}},
        {"distance not a number", "7:#:Alps Cup:#:192.0.2.10:#:16110:#:Alps:#:3:#:8:#::#:far", {alps}, {"7"}},
        {"short lines skipped, CR and LF split",
         "1:#:A:#:h1:#:1:#:S:#:0:#:4\r\n2:#:short:#:line\r3:#::#:h3:#:3:#::#:1:#:2\n\n",
         {{"A", "S", "0/4", "-", "h1", "1", "Internet"}, {"", "", "1/2", "-", "h3", "3", "Internet"}},
         {"1", "3"}},
    };
    // All cases run on the same page, so the row counts also show that a refresh replaces the old
    // rows instead of adding to them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        web.reply(c.body);
        page->refreshServerList();
        ASSERT_EQ(size_t(list().topLevelItemCount()), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(rowTexts(list().topLevelItem(int(i))), c.rows[i]);
            EXPECT_EQ(list().topLevelItem(int(i))->data(0, Qt::UserRole).toString(), c.ids[i]);
        }
    }
    for (const WebRequest& request : web.requests())
        EXPECT_EQ(request.path, "/a/multiplayer/serverListPlain");
    EXPECT_TRUE(prompts.prompts.empty());
}

// Two different failures: an empty body is an answer and brings up a box, while a request that
// fails is logged with its address. In the second part the scan still has to deliver its row.
TEST_F(MpPage, AnEmptyListWarnsAndAFailedRequestKeepsTheLocalRows)
{
    web.reply("");
    page->refreshServerList();
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].title, "MP Server");
    EXPECT_EQ(prompts.prompts[0].text, "No data received!");
    EXPECT_NE(logText().find("HTTP Request: no data"), std::string::npos);

    VntNetScanReply reply;
    reply.serverName = "Club";
    ScanResponder responder({scanAnswer(reply)});
    MultiplayerWidget::setScanTarget("127.0.0.1", responder.port);
    // Nothing answers here, so the web half of the refresh fails while the scan reaches the
    // responder.
    page->setWebServer("http://127.0.0.1:9");
    refreshUntil(1);
    ASSERT_EQ(list().topLevelItemCount(), 1);
    EXPECT_EQ(list().topLevelItem(0)->text(0), "Club");
    EXPECT_NE(logText().find("Get server list (http://127.0.0.1:9/a/multiplayer/serverListPlain) failed: "),
              std::string::npos);
}

TEST_F(MpPage, ScanAnswersBecomeGreenLocalRowsUnderTheSendersAddress)
{
    VntNetScanReply club{"Club Server", "10.9.8.7", "demo", 16110, 2, 8, 0};
    VntNetScanReply far = club;
    far.serverName = "Far";
    far.taskDistanceKm = 312;
    std::vector<uint8_t> cut = scanAnswer(club);
    cut.pop_back(); // half of the task distance
    std::vector<uint8_t> noScenery(cut.begin(), cut.begin() + 21); // within the scenery text
    // The two broken answers stand between the good ones, so "Far" in the second row proves that
    // they were skipped without ending the scan.
    ScanResponder responder({scanAnswer(club), cut, noScenery, scanAnswer(far)});
    MultiplayerWidget::setScanTarget("127.0.0.1", responder.port);
    // The web list is empty here, which leaves the two local rows as the only ones.
    refreshUntil(2, "");

    // Without this check the loop below would pass when no request had come. There may be more
    // than one, as the helper refreshes until the rows are there.
    ASSERT_FALSE(responder.requests().empty());
    for (const std::vector<uint8_t>& request : responder.requests())
        EXPECT_EQ(request, std::vector<uint8_t>{VntNet::SERVER_SCAN});
    ASSERT_EQ(list().topLevelItemCount(), 2);
    EXPECT_EQ(rowTexts(list().topLevelItem(0)),
              (QStringList{"Club Server", "demo", "2/8", "-", "127.0.0.1", "16110", "Local"}));
    EXPECT_EQ(list().topLevelItem(1)->text(3), "312 km");
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(list().topLevelItem(0)->foreground(c), QBrush(Qt::green, Qt::SolidPattern));
        // Local rows carry no id, and for such a row the page disables the info button, as the
        // next test shows.
        EXPECT_FALSE(list().topLevelItem(0)->data(0, Qt::UserRole).isValid());
    }
    EXPECT_NE(logText().find("Scan: server address = 10.9.8.7"), std::string::npos);
}

TEST_F(MpPage, SelectingARowFillsTheJoinFieldsAndTheInfoPageOpensTheEncodedId)
{
    VntNetScanReply club{"Club", "10.9.8.7", "demo", 16111, 2, 8, 0};
    ScanResponder responder({scanAnswer(club)});
    MultiplayerWidget::setScanTarget("127.0.0.1", responder.port);
    // Local rows come before those of the web service, so index 0 is "Club" and index 1 "Alps
    // Cup". The odd id is made of characters that have a meaning of their own in an address.
    refreshUntil(2, "7/../x?y#z:#:Alps Cup:#:192.0.2.10:#:16110:#:Alps:#:3:#:8");
    ASSERT_EQ(list().topLevelItemCount(), 2);
    Ui::MultiplayerWidget& form = *page->form();

    list().topLevelItem(0)->setSelected(true);
    EXPECT_EQ(page->hostname(), "127.0.0.1");
    EXPECT_EQ(page->port(), 16111);
    // The info page is looked up by the web service's id, which a scanned server does not have.
    EXPECT_FALSE(form.info_page_->isEnabled());
    EXPECT_TRUE(form.connect_button_->isEnabled());

    list().clearSelection();
    list().topLevelItem(1)->setSelected(true);
    EXPECT_EQ(page->hostname(), "192.0.2.10");
    EXPECT_TRUE(form.info_page_->isEnabled());
    page->infoPage();
    ASSERT_EQ(prompts.urls.size(), 1u);
    // The id must stay one path segment: "/" becomes %2F, "?" %3F and "#" %23, while the dots
    // remain. Asking for the fully encoded form keeps QUrl from turning some of these back for
    // display.
    EXPECT_EQ(prompts.urls[0].toString(QUrl::FullyEncoded).toStdString(),
              web.url() + "/a/multiplayer/serverInfo/7%2F..%2Fx%3Fy%23z");

    form.port_->setText("");
    EXPECT_FALSE(form.connect_button_->isEnabled());
    // Text that is not a number as a whole counts as 0; the leading 16 is not used.
    form.port_->setText("16x");
    EXPECT_EQ(page->port(), 0);
}

// The whole body must be the address: a line break after it, a missing fourth part or markup
// around it leaves the field empty.
TEST_F(MpPage, TheInternetAddressIsTakenOnlyAsADottedQuad)
{
    struct Case
    {
        std::string body;
        QString shown;
    };
    const Case cases[] = {{"192.0.2.44", "192.0.2.44"}, {"192.0.2.44\n", ""}, {"1.2.3", ""},
                          {"<html>192.0.2.44</html>", ""}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The request is made on the change to index 2. Setting the index it already has would
        // change nothing, so each case first steps back to 1.
        page->form()->network_mode_->setCurrentIndex(1);
        web.reply(c.body);
        page->form()->network_mode_->setCurrentIndex(2);
        EXPECT_EQ(page->serverAddress(), c.shown);
        EXPECT_EQ(web.requests().back().path, "/a/multiplayer/getIPAddress");
    }
    page->setWebServer("http://127.0.0.1:9");
    page->form()->network_mode_->setCurrentIndex(1);
    // Some old text to lose: the empty result below then shows that a failed request clears the
    // field instead of keeping what was there.
    page->form()->server_address_->setText("x");
    page->form()->network_mode_->setCurrentIndex(2);
    EXPECT_EQ(page->serverAddress(), "");
}

TEST_F(MpPage, ASilentWebServiceEndsAsAnErrorAfterTenSeconds)
{
    // Listening, never accepting: the connection opens and no answer ever comes.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    const int port = bindLoopback(silent);
    // A listening socket is enough for the system to complete the connection, so the client gets
    // past connecting and then waits for an answer.
    ASSERT_EQ(::listen(silent, 4), 0);
    QElapsedTimer clock;
    clock.start();
    QString result;
    EXPECT_FALSE(httpGet(QString("http://127.0.0.1:%1/a/multiplayer/serverListPlain").arg(port), result));
    // The limits lie well around ten seconds, since timers are not exact and a busy machine adds
    // delay. The call blocks all that time, so this test is slow by design.
    EXPECT_GE(clock.elapsed(), 9000);
    EXPECT_LT(clock.elapsed(), 20000);
    // On failure the result holds a text about the error instead of a body.
    EXPECT_FALSE(result.isEmpty());
    ::close(silent);
}

TEST(MpWebAddress, SchemeIsKeptInAnyCaseAndHttpsAddedWithout)
{
    struct Case
    {
        QString address, used;
    };
    for (const Case& c : {Case{"HTTP://Example.org/a", "HTTP://Example.org/a"},
                          Case{"hTtPs://example.org", "hTtPs://example.org"},
                          Case{"example.org/a", "https://example.org/a"},
                          Case{"ftp://example.org", "https://ftp://example.org"}, Case{"", "https://"}})
        EXPECT_EQ(withWebScheme(c.address), c.used) << c.address.toStdString();
}

// The page has an empty nickname, and the check must end in exactly one box that asks for it.
TEST_F(MpPage, ConnectWithoutAPilotNameAsksForOne)
{
    page->setNickname("");
    page->verifyConnect();
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].title, "Missing info");
    EXPECT_EQ(prompts.prompts[0].text, "You must select a Pilot name (Nickname)");
}

// Writes pictures for a person to look at. The test itself checks that the rows arrived and the
// files could be saved, not what the pictures show.
TEST_F(MpPage, SavedPicturesOfTheJoinAndHostPages)
{
    VntNetScanReply club{"Valley Club", "10.9.8.7", "demo", 16110, 2, 8, 45};
    ScanResponder responder({scanAnswer(club)});
    MultiplayerWidget::setScanTarget("127.0.0.1", responder.port);
    page->resize(900, 560);
    page->setNickname("Ace");
    // One scanned server and two from the web list make the three rows, so the picture has both
    // kinds, with and without a distance.
    refreshUntil(3, "7:#:Alps Cup:#:192.0.2.10:#:16110:#:Alps:#:3:#:8:#:x:#:123.9\n"
                    "8:#:Evening Ridge Run:#:198.51.100.3:#:16112:#:Demo:#:11:#:16");
    ASSERT_EQ(list().topLevelItemCount(), 3);
    list().topLevelItem(1)->setSelected(true);
    page->show();
    for (int c = 0; c < 7; ++c)
        list().resizeColumnToContents(c);
    // Lets the pending layout and paint events run, so that the picture shows the final column
    // widths.
    QApplication::processEvents();
    // The folder must already exist, since saving a picture does not create one.
    const std::string dir = std::string(VT_BINARY_DIR) + "/tests/";
    ASSERT_TRUE(page->grab().save(QString::fromStdString(dir + "launcher-mp-join.png")));
    page->selectServerPage();
    page->setServerAddress("192.0.2.20");
    QApplication::processEvents();
    ASSERT_TRUE(page->grab().save(QString::fromStdString(dir + "launcher-mp-host.png")));
}

} // namespace
