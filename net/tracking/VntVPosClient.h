// Client of the online-tracking web service: a thread that wakes once a second, asks the
// service over HTTP/1.0 for protocol and banner information once, then for the fixes of
// the registered tracking aircraft every queryPeriod wake-ups, and feeds them in under each
// aircraft's fixLock. The service's domain name and salt are settings, empty by default:
// an empty domain matches no host, so every host then gets the program's own dialect.
#pragma once

#include "base/BtkMutex.h"
#include "base/BtkRefPtr.h"
#include "base/BtkThread.h"
#include "engine/GngImage.h"
#include "net/tracking/VntTrackingReply.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class VntTrackingSocket;

class VntTrackingAircraft;

class VntVPosClient : public BtkThread
{
public:
    enum Mode : int32_t { PILOT = 0, VIEWER = 1, COMPETITION = 2 };

    VntVPosClient();
    ~VntVPosClient() override; // does not stop the thread: the owner stops and joins first

    // Domain and salt of the service's own dialect; set before configure().
    void setService(const std::string& domain, const std::string& salt);
    // Keeps only the coded password, never the password itself.
    void configure(const std::string& user, const std::string& password, const std::string& host, int32_t port);
    void setContest(const std::string& contest);
    // Before start() only; an aircraft without tracker id is not registered.
    void addAircraft(VntTrackingAircraft* aircraft);

    void setDataDelay(int32_t seconds);
    int32_t getDataDelay();
    bool isLive();
    // The service's time of day, s in [0, 86400).
    double getServerTime();
    std::vector<BtkRefPtr<GngImage>> getBanners();
    float getBannerTime();
    void stop();

    void run() override;

    bool queryProtocolInfo();
    bool queryBannerInfo();
    bool fetchBannerImage(const std::string& name, GngImage& image);
    bool queryFixes(double end);
    bool getTrackerdata(VntTrackingAircraft* aircraft, double start, double end);
    void handleFixLine(const std::string& line);

    // "%s%02d%02d%02d" of queryDate and the time of day (hour modulo 24).
    std::string timeStamp(double secondsOfDay) const;
    // The query as logged: the cpassword value masked.
    static std::string maskQuery(const std::string& path);

    const std::string& getHost() const { return host; }
    const std::string& getUser() const { return user; }
    const std::string& getCodedPassword() const { return codedPassword; }
    bool ownDialect() const { return !serviceDialect; }

    // Written by the owner before the thread starts.
    std::string queryDate;
    int32_t mode = PILOT;
    int32_t queryPeriod = 30;
    bool useCompression = false;
    // One wake-up of the thread; tests shorten it.
    std::function<void()> sleepOneWakeUp = [] { BtkThread::sleep(1); };

    // Caps on a reply held whole in memory.
    size_t maxCompressedBody = size_t(16) << 20;
    static constexpr size_t maxBannerBytes = size_t(16) << 20;

    bool initialised = false;

private:
    // Opens, sends and reads the header. Null when no connection could be opened; ok is
    // false when the status line is no 2xx answer.
    std::unique_ptr<VntTrackingSocket> exchange(const std::string& path, bool fixQuery, const char* tracePrefix,
                                                bool& ok);
    bool stopRequestedNow();
    // True when data waits; false at a stop request or a wait error.
    bool waitBody(VntTrackingSocket& socket);
    // Asks path and hands each body line's tag pairs to onLine; false when no connection opened.
    bool readTagPairReply(const std::string& path, const std::function<void(const std::vector<VntTagPair>&)>& onLine);
    void readFixReply(VntTrackingSocket& socket);
    std::string userKeys(double start, double end) const;
    static int32_t fixCount(VntTrackingAircraft* aircraft);

    std::string host;
    int32_t port = 80;
    std::string user;
    std::string codedPassword;
    std::map<std::string, VntTrackingAircraft*> trackedAircraft;
    std::string contest;
    std::string serviceDomain, serviceSalt;
    bool serviceDialect = false;

    BtkMutex lock; // guards the members below
    bool stopRequested = false;
    bool live = false;
    int32_t serverTimeDiff = 0;
    int32_t dataDelay = 900;
    std::vector<BtkRefPtr<GngImage>> banners;
    float bannerTime = 10.0f;
};
