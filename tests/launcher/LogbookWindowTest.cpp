// The main window between the simulator's last flight, the analysis page and the logbook,
// over the demo data: which flights are filed, the dated copy, and a demo task flight
// drawn on the analysis map and barogram. Pictures go to the build tree.
#include "IgcFileFixture.h"
#include "SituationFileFixture.h"

#include "launcher/analysis/AnalysisDialog.h"
#include "launcher/analysis/LogBook.h"
#include "launcher/analysis/PlotWidget.h"
#include "launcher/setup/AircraftDialog.h"
#include "launcher/setup/AircraftSelect.h"
#include "launcher/setup/MapGraphicsScene.h"
#include "ui_MainWindow.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QStackedWidget>
#include <QTest>

#include <chrono>
#include <cmath>
#include <filesystem>

namespace {

using igcfile::Fix;

// A flight log built leg by leg, one fix every `step` seconds.
class FlightPath
{
public:
    FlightPath(int start, double lat, double lon, double alt) : t_(start), lat_(lat), lon_(lon), alt_(alt) {}
    void hold(int seconds, int enl = 0)
    {
        for (int end = t_ + seconds; t_ < end;)
            add(step, enl);
    }
    // Straight to a point at a speed (m/s), altitude changing evenly.
    void fly(double lat, double lon, double alt, double speed, int enl = 0)
    {
        const double dn = (lat - lat_) * 111195.0, de = (lon - lon_) * 111195.0 * std::cos(lat_ * M_PI / 180);
        const int steps = std::max(1, static_cast<int>(std::hypot(dn, de) / speed / step));
        const double lat0 = lat_, lon0 = lon_, alt0 = alt_;
        for (int i = 1; i <= steps; ++i) {
            const double f = double(i) / steps;
            lat_ = lat0 + (lat - lat0) * f;
            lon_ = lon0 + (lon - lon0) * f;
            alt_ = alt0 + (alt - alt0) * f;
            add(step, enl);
        }
    }
    // Circles of 150 m radius at 25 m/s, climbing at `climb` m/s.
    void thermal(int seconds, double climb)
    {
        const double radius = 150, rate = 25 / radius; // rad/s
        const double clat = lat_ + radius / 111195.0, clon = lon_;
        for (int s = step; s <= seconds; s += step) {
            const double a = rate * s;
            lat_ = clat - std::cos(a) * radius / 111195.0;
            lon_ = clon + std::sin(a) * radius / (111195.0 * std::cos(clat * M_PI / 180));
            alt_ += climb * step;
            add(step, 0);
        }
    }
    const std::vector<Fix>& fixes() const { return fixes_; }
    static constexpr int step = 4;

private:
    void add(int dt, int enl)
    {
        t_ += dt;
        fixes_.push_back({t_, lat_, lon_, static_cast<int>(alt_), enl, static_cast<int>(alt_) + 20});
    }
    int t_;
    double lat_, lon_, alt_;
    std::vector<Fix> fixes_;
};

class LogbookWindow : public SituationWindow
{
protected:
    QString lastFlight(const std::vector<Fix>& fixes)
    {
        return QString::fromStdString(folders.root.write("user/log/lastflight.igc", igcfile::file(fixes)));
    }
    LogBook& logbook() { return *window->logBook(); }
    static QString today() { return QDate::currentDate().toString("yyyyMMdd"); }
    static void save(const QImage& image, const char* name)
    {
        image.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/" + name));
    }
};

TEST_F(LogbookWindow, FlightsOfMoreThan60SecondsAreFiledWithADatedCopy)
{
    setFixedState();
    window->locationDialog()->taskDialog()->clearTask();
    struct Case
    {
        int seconds; // from take-off to landing
        bool filed;
    };
    int rows = logbook().rowCount();
    for (const Case& c : {Case{60, false}, Case{61, true}, Case{61, true}}) {
        SCOPED_TRACE(c.seconds);
        prompts.prompts.clear();
        // Take-off at fix 1 (30 m/s), landing at fix 2 after a fast leg.
        const QString path = lastFlight({{36000, 47.0863, 10.1649, 522},
                                         {36001, igcfile::north(47.0863, 30), 10.1649, 530},
                                         {36001 + c.seconds, 47.0963, 10.1649, 522}});
        ASSERT_TRUE(window->analyzeLastFlight(path));
        EXPECT_EQ(window->form()->mainStack->currentWidget(), window->analysisDialog());
        EXPECT_EQ(window->analysisDialog()->flightTime(), c.seconds);
        rows += c.filed ? 1 : 0;
        ASSERT_EQ(logbook().rowCount(), rows);
        // A flight too short for a row says so.
        ASSERT_EQ(prompts.prompts.size(), c.filed ? 0u : 1u);
        if (!c.filed) {
            EXPECT_EQ(prompts.prompts[0].kind, LauncherPrompt::Information);
            EXPECT_TRUE(prompts.prompts[0].text.contains("60 s in the air")) << prompts.prompts[0].text.toStdString();
        }
    }
    const QStringList row = logbook().row(rows - 1);
    EXPECT_EQ(row[0], QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    EXPECT_EQ(row[1], window->aircraftDialog()->currentAircraft()->aircraftType());
    EXPECT_EQ(row[3], QString("Demo Valley local"));
    EXPECT_EQ(row[4], QString("0:01"));
    EXPECT_EQ(row[5], QString("0:00"));
    EXPECT_EQ(row[6], QString("-"));
    EXPECT_EQ(row[8], "VT" + today() + "_0002.igc");
    for (const char* n : {"_0001.igc", "_0002.igc"})
        EXPECT_TRUE(QFile::exists(QString::fromStdString(folders.userFile("IGC/VT")) + today() + n)) << n;
    // Saved at once, and a flight that does not load changes nothing.
    EXPECT_NE(TempDir::read(folders.userFile("logbook.dat")).find(row[8].toStdString()), std::string::npos);
    EXPECT_FALSE(window->analyzeLastFlight(QString::fromStdString(folders.userFile("log/none.igc"))));
    EXPECT_EQ(logbook().rowCount(), rows);
}

// A flight flown in two parts with Resume between them is one flight: the row filed after
// the resumed part replaces the first part's row and copy, since the simulator's log of
// the resumed flight holds it from its first take-off. A flight that only starts at the
// same place as the last row's is still a new one.
TEST_F(LogbookWindow, ResumedFlightIsCountedOnce)
{
    setFixedState();
    window->locationDialog()->taskDialog()->clearTask();
    const std::vector<Fix> firstPart = {{36000, 47.0863, 10.1649, 522},
                                        {36001, igcfile::north(47.0863, 30), 10.1649, 530},
                                        {36001 + 120, 47.1063, 10.1649, 900}}; // 18 m/s
    std::vector<Fix> whole = firstPart;
    whole.push_back({36001 + 600, 47.1963, 10.1649, 522});
    const int rows = logbook().rowCount();
    ASSERT_TRUE(window->analyzeLastFlight(lastFlight(firstPart)));
    ASSERT_EQ(logbook().rowCount(), rows + 1);
    const QString copy = logbook().row(rows)[LogBook::IgcFile];
    EXPECT_EQ(logbook().row(rows)[LogBook::FlightTime], QString("0:02"));

    ASSERT_TRUE(window->analyzeLastFlight(lastFlight(whole), true));
    ASSERT_EQ(logbook().rowCount(), rows + 1) << "the resumed flight is one row";
    EXPECT_EQ(logbook().row(rows)[LogBook::FlightTime], QString("0:10"));
    EXPECT_EQ(logbook().row(rows)[LogBook::IgcFile], copy);
    EXPECT_EQ(TempDir::read(folders.userFile("IGC/" + copy.toStdString())),
              TempDir::read(folders.userFile("log/lastflight.igc")));

    // Analysed without "-r", the same flight again is a flight of its own.
    ASSERT_TRUE(window->analyzeLastFlight(lastFlight(whole)));
    EXPECT_EQ(logbook().rowCount(), rows + 2);
    // Resumed, but the last row is another flight (another first fix): a row of its own.
    std::vector<Fix> other = whole;
    other[0].lat -= 0.001;
    ASSERT_TRUE(window->analyzeLastFlight(lastFlight(other), true));
    EXPECT_EQ(logbook().rowCount(), rows + 3);
}

// vtsim writes flight.log all through a flight and lastflight.igc from it at the end: an IGC
// file older than the log is the flight before, left because the last one could not be
// saved. It is neither analysed nor filed under today's date.
TEST_F(LogbookWindow, AnIgcFileOlderThanItsFlightLogIsNeitherAnalysedNorFiled)
{
    setFixedState();
    window->locationDialog()->taskDialog()->clearTask();
    struct Case
    {
        const char* what;
        int logAgeSeconds; // of flight.log against lastflight.igc; 0: no flight.log
        bool filed;
    } cases[] = {{"older than its log", -60, false}, {"written after its log", 60, true}, {"no log", 0, true}};
    namespace fs = std::filesystem;
    for (const Case& c : cases) {
        fs::remove(folders.userFile("log/flight.log"));
        const QString path = lastFlight({{36000, 47.0863, 10.1649, 522},
                                         {36001, igcfile::north(47.0863, 30), 10.1649, 530},
                                         {36062, 47.0963, 10.1649, 522}});
        if (c.logAgeSeconds != 0) {
            const std::string log = folders.root.write("user/log/flight.log", std::string(52, '\0'));
            fs::last_write_time(log, fs::last_write_time(path.toStdString()) + std::chrono::seconds(-c.logAgeSeconds));
        }
        const int rows = logbook().rowCount();
        prompts.prompts.clear();
        EXPECT_EQ(window->analyzeLastFlight(path), c.filed) << c.what;
        EXPECT_EQ(logbook().rowCount(), rows + (c.filed ? 1 : 0)) << c.what;
        EXPECT_EQ(prompts.prompts.size(), c.filed ? 0u : 1u) << c.what;
        if (!c.filed) {
            EXPECT_TRUE(prompts.prompts[0].text.startsWith("The last flight was not saved")) << c.what;
        }
    }
}

// An IGC folder that cannot be made leaves the flight in the logbook without its copy, with
// a message; no copy lands in the filesystem's root.
TEST_F(LogbookWindow, AnIgcFolderThatCannotBeMadeFilesTheFlightWithoutACopy)
{
    setFixedState();
    window->locationDialog()->taskDialog()->clearTask();
    std::filesystem::remove_all(folders.userFile("IGC"));
    folders.root.write("user/IGC", "a file where the folder should be");
    const int rows = logbook().rowCount();
    ASSERT_TRUE(window->analyzeLastFlight(lastFlight({{36000, 47.0863, 10.1649, 522},
                                                      {36001, igcfile::north(47.0863, 30), 10.1649, 530},
                                                      {36062, 47.0963, 10.1649, 522}})));
    ASSERT_EQ(logbook().rowCount(), rows + 1);
    EXPECT_EQ(logbook().row(rows)[8], QString());
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_TRUE(prompts.prompts[0].text.contains("cannot be made")) << prompts.prompts[0].text.toStdString();
    EXPECT_FALSE(QFile::exists("/VT" + today() + "_0001.igc"));
}

TEST_F(LogbookWindow, LogbookRowOpensItsFlightWithTheDeclaredTask)
{
    setFixedState();
    const std::string declared = igcfile::declaration({{47.0898, 10.1649, "Demo Valley"}, {47.21, 10.1, "Ridge North"},
                                                       {47.0898, 10.1649, "Demo Valley"}});
    folders.root.write("user/IGC/VT20250615_0001.igc",
                       igcfile::file({{36000, 47.0863, 10.1649, 522}, {36010, 47.0963, 10.1649, 800}}, declared));
    logbook().addEntry("d", "a", "r", "t", "0:10", "0:00", "-", "-", "VT20250615_0001.igc");
    logbook().addEntry("d", "a", "r", "t", "0:10", "0:00", "-", "-", "broken.igc");
    folders.root.write("user/IGC/broken.igc", "not an IGC file\n");
    const int last = logbook().rowCount() - 1;
    logbook().analyzeFlight(last - 1);
    EXPECT_EQ(window->form()->mainStack->currentWidget(), window->analysisDialog());
    ASSERT_NE(window->analysisDialog()->task(), nullptr);
    EXPECT_EQ(window->analysisDialog()->task()->getName().toStdString(), "Demo Valley - Ridge North - Demo Valley");

    prompts.prompts.clear();
    logbook().analyzeFlight(last);
    ASSERT_EQ(prompts.prompts.size(), 2u);
    EXPECT_TRUE(prompts.prompts[0].text.startsWith("Couldn't load IGC file <tt>"));
    EXPECT_EQ(prompts.prompts[1].text, QString("Couldn't load IGC file for analysis!\n."));
    EXPECT_NE(window->analysisDialog()->task(), nullptr); // the previous flight stays
}

TEST_F(LogbookWindow, DemoTaskFlightOnTheMapBarogramAndLogbook)
{
    setFixedState();
    window->resize(1100, 760);
    // Tow up the valley, back behind the start line, a thermal, the ridge, a thermal,
    // the lake and home.
    FlightPath path(12 * 3600 + 40 * 60, 47.0863, 10.1649, 522);
    path.hold(60);
    path.fly(47.0900, 10.1649, 560, 30, 320);
    path.fly(47.1700, 10.1400, 1250, 28, 320); // a tow of about six minutes
    path.fly(47.0800, 10.1750, 1100, 30);
    path.thermal(420, 1.6);
    path.fly(47.2100, 10.1000, 1350, 32);
    path.thermal(480, 1.9);
    path.fly(47.0200, 10.2500, 950, 36);
    path.thermal(240, 1.2);
    path.fly(47.0950, 10.1649, 600, 30);
    path.fly(47.0880, 10.1649, 522, 20);
    path.fly(47.0875, 10.1649, 522, 2);
    path.hold(60);
    ASSERT_TRUE(window->analyzeLastFlight(lastFlight(path.fixes())));

    AnalysisDialog& page = *window->analysisDialog();
    EXPECT_GT(page.engineTime(), 5 * 60);
    EXPECT_LT(page.engineTime(), 7 * 60);
    const QStringList row = logbook().row(logbook().rowCount() - 1);
    EXPECT_EQ(row[3], QString("Demo Valley - Ridge North - Lake"));
    EXPECT_TRUE(row[6].endsWith(" km")) << row[6].toStdString();
    EXPECT_GT(row[6].chopped(3).toDouble(), 30);
    EXPECT_TRUE(row[7].endsWith(" km/h")) << row[7].toStdString();

    window->form()->mainStack->setCurrentWidget(&page);
    QTest::qWait(50);
    save(page.map()->grabFramebuffer(), "launcher-analysis-map.png");
    page.selectPlotPage();
    QTest::qWait(50);
    save(page.grab().toImage(), "launcher-analysis-barogram.png");
    logbook().addEntry("14.06.25", "VT Trainer", "D-VTTR", "Demo Valley local", "0:42", "0:07", "-", "-",
                       "VT20250614_0001.igc");
    window->form()->mainStack->setCurrentWidget(&logbook());
    QTest::qWait(50);
    save(logbook().grab().toImage(), "launcher-logbook.png");
}

} // namespace
