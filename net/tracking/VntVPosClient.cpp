/*
 * Polls a tracking server over HTTP and feeds the fixes to the registered aircraft. The run loop
 * first asks for protocol and banner information, then repeats the fix query. Each request opens
 * its own socket in exchange, which consumes the header and leaves the body to a reader. Fixes are
 * added under the aircraft's fixLock, while the live flag, delays and banners are shared with the
 * getters under lock. setService has to come before configure, which derives the dialect and the
 * coded password from it. stop() merely raises a flag that the loops test.
 */
#include "net/tracking/VntVPosClient.h"

#include "aircraft/VntTrackingAircraft.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "base/BtkSocket.h"
#include "base/BtkText.h"
#include "base/BtkTimer.h"
#include "base/MD5.h"
#include "engine/GngImage.h"
#include "engine/GngImageIO.h"
#include "net/tracking/VntTrackingReply.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

// The client socket read through a buffer: BtkSocket::receiveLine takes one system call
// per byte, which made a 10,000-line reply cost most of a second.
class VntTrackingSocket : public BtkSocketClient
{
public:
    using BtkSocketClient::BtkSocketClient;

    // 1 when data (or the peer's close) waits, 0 at the time limit, -1 on error.
    int waitData(int timeoutMs) { return pos_ < buffer_.size() || closed_ ? 1 : waitForData(timeoutMs); }
    // One line through its LF; the rest before the close; empty once closed and drained.
    std::string readLine()
    {
        // With "ab\ncd" buffered, the first call returns "ab\n" and moves pos_ to 3. The next
        // finds no LF and keeps filling until one arrives or the peer closes, when it returns "cd"
        // or whatever has been added to it.
        for (;;) {
            const size_t lf = buffer_.find('\n', pos_);
            if (lf != std::string::npos) {
                std::string line = buffer_.substr(pos_, lf + 1 - pos_);
                pos_ = lf + 1;
                return line;
            }
            if (closed_) {
                std::string line = buffer_.substr(pos_);
                buffer_.clear();
                pos_ = 0;
                return line;
            }
            fill();
        }
    }
    // Everything up to the peer's close, at most max bytes; over tells whether more came.
    std::string receiveAtMost(size_t max, bool& over)
    {
        over = false;
        // Reads on while the unread part is at most max, because one byte more is what proves the
        // reply too long. An oversized reply comes back empty with over set, never cut short.
        while (!closed_ && buffer_.size() - pos_ <= max)
            fill();
        std::string out = buffer_.substr(pos_);
        buffer_.clear();
        pos_ = 0;
        if (out.size() > max) {
            over = true;
            out.clear();
        }
        return out;
    }

private:
    void fill()
    {
        // Drops text already read. A drained buffer is simply cleared; otherwise the front is
        // erased once more than 65536 bytes have been read, so the rest is not shifted for every
        // line.
        if (pos_ > 0 && pos_ == buffer_.size()) {
            buffer_.clear();
            pos_ = 0;
        } else if (pos_ > 65536) {
            buffer_.erase(0, pos_);
            pos_ = 0;
        }
        char chunk[16384];
        for (;;) {
            const ssize_t n = ::recv(handle_, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR)
                continue;
            // A receive error counts as a close just like the peer's own, so readers see it as the
            // end of the data. An interrupted call is repeated instead.
            if (n <= 0)
                closed_ = true;
            else
                buffer_.append(chunk, size_t(n));
            return;
        }
    }

    std::string buffer_;
    // First unread byte of buffer_, never beyond its end; whoever shortens buffer_ has to set it
    // back in the same step.
    size_t pos_ = 0;
    bool closed_ = false;
};

namespace {

std::string md5Hex(const std::string& text)
{
    MD5 md5;
    md5.update(text.data(), uint32_t(text.size()));
    md5.finalize();
    return md5.hexDigest();
}

int readInt(const std::string& text, size_t from, size_t count)
{
    // substr throws for a start beyond the end, so a part that is missing gives 0 here.
    if (from >= text.size())
        return 0;
    return std::atoi(text.substr(from, count).c_str());
}

const char* inflateErrorName(int code)
{
    switch (code) {
    case -5: return "Z_BUF_ERROR";
    case -4: return "Z_MEM_ERROR";
    case -3: return "Z_DATA_ERROR";
    default: return "Unknown error";
    }
}

} // namespace

VntVPosClient::VntVPosClient() = default;
VntVPosClient::~VntVPosClient() = default;

void VntVPosClient::setService(const std::string& domain, const std::string& salt)
{
    serviceDomain = domain;
    serviceSalt = salt;
}

void VntVPosClient::configure(const std::string& userName, const std::string& password, const std::string& hostName,
                              int32_t portNumber)
{
    // Kept in encoded form because it is pasted into query strings as it is.
    user.clear();
    Btk::formEncode(userName, user);
    host = hostName;
    // The host is lowered but the service domain is compared as given, so a domain with capitals
    // matches no host.
    for (char& c : host)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    port = portNumber;
    // An empty domain would be found in every host: it matches none.
    serviceDialect = !serviceDomain.empty() && host.find(serviceDomain) != std::string::npos;
    logPrintf(LOG_DEBUG, "Tracking server: %s:%d (%s)", host.c_str(), int(port),
              serviceDialect ? "vPos Protocol" : "VT Protocol");
    // The text added to the password depends on the dialect: the service's salt, or the user name
    // as typed, not its encoded form.
    codedPassword = md5Hex(password + (serviceDialect ? serviceSalt : userName));
    std::cerr << "VPOS: user = " << user << std::endl;
}

void VntVPosClient::setContest(const std::string& name)
{
    contest.clear();
    Btk::formEncode(name, contest);
    std::cerr << "VPOS: contest = " << contest << std::endl;
}

void VntVPosClient::addAircraft(VntTrackingAircraft* aircraft)
{
    // Null arrives here for aircraft that do not track. Without an id no reply line could be
    // matched to the aircraft. A second aircraft with the same id replaces the first.
    if (!aircraft || aircraft->trackerId.empty())
        return;
    trackedAircraft[aircraft->trackerId] = aircraft;
    std::cerr << "VPOS: add aircraft, tracker id = " << aircraft->trackerId << std::endl;
}

void VntVPosClient::setDataDelay(int32_t seconds)
{
    BtkScopedLock guard(lock);
    dataDelay = seconds;
}

int32_t VntVPosClient::getDataDelay()
{
    BtkScopedLock guard(lock);
    return dataDelay;
}

bool VntVPosClient::isLive()
{
    BtkScopedLock guard(lock);
    return live;
}

double VntVPosClient::getServerTime()
{
    const double t = Btk::currentTimeMs() / 1000.0;
    int64_t d;
    {
        BtkScopedLock guard(lock);
        d = serverTimeDiff;
    }
    const double whole = std::floor(t);
    // The remainder keeps the sign of a negative sum, hence the correction. A clock of 1000.25 s
    // with a difference of -2000 gives -1000, then 85400, and 85400.25 with the fraction put back.
    int64_t day = (d + int64_t(whole)) % 86400;
    if (day < 0)
        day += 86400;
    return double(day) + (t - whole);
}

std::vector<BtkRefPtr<GngImage>> VntVPosClient::getBanners()
{
    BtkScopedLock guard(lock);
    // The caller gets its own copy of the list and can walk it without the lock while the run loop
    // adds banners.
    return banners;
}

float VntVPosClient::getBannerTime()
{
    BtkScopedLock guard(lock);
    return bannerTime;
}

void VntVPosClient::stop()
{
    BtkScopedLock guard(lock);
    // Returns at once. The socket waits last at most a second each before the flag is tested
    // again, so the run loop may end somewhat later; join() waits for that.
    stopRequested = true;
}

bool VntVPosClient::stopRequestedNow()
{
    BtkScopedLock guard(lock);
    return stopRequested;
}

void VntVPosClient::run()
{
    // Starts at the full period so that the first fix query goes out as soon as the protocol is
    // known. With a period of 5, later ones follow on every fifth pass.
    uint32_t counter = uint32_t(queryPeriod);
    for (;;) {
        if (stopRequestedNow())
            break;
        // Until a line of the protocol reply has been parsed, each pass asks for the information
        // again and no fixes are requested.
        if (!initialised) {
            queryProtocolInfo();
            queryBannerInfo();
        } else if (counter >= uint32_t(queryPeriod)) {
            // 86399 is the last second of the day, 23:59:59, so a query asks for everything up to
            // midnight.
            queryFixes(86399);
            counter = 0;
        }
        sleepOneWakeUp();
        ++counter;
    }
}

// For log output: "cpassword=abc&x=1" becomes "cpassword=********&x=1". A value without a
// following "&" is replaced up to the end of the text.
std::string VntVPosClient::maskQuery(const std::string& path)
{
    std::string out = path;
    const std::string key = "cpassword=";
    for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at)) {
        at += key.size();
        const size_t end = out.find('&', at);
        out.replace(at, (end == std::string::npos ? out.size() : end) - at, "********");
    }
    return out;
}

std::string VntVPosClient::timeStamp(double secondsOfDay) const
{
    const int64_t t = int64_t(secondsOfDay);
    char text[64];
    // Fractions are cut off: 3661.9 gives 010101 after the query date. Hours wrap at 24 while the
    // date stays, so 86400 would read as 000000 of the same day.
    std::snprintf(text, sizeof text, "%02d%02d%02d", int((t / 3600) % 24), int((t / 60) % 60), int(t % 60));
    return queryDate + text;
}

std::string VntVPosClient::userKeys(double start, double end) const
{
    // Begins with "&", so the path before it must already hold a first parameter. Both times go
    // through timeStamp and thus carry the query date.
    return "&username=" + user + "&cpassword=" + codedPassword + "&starttime=" + timeStamp(start) +
           "&endtime=" + timeStamp(end) + "&compression=" + (useCompression ? "gzip" : "none");
}

// Null is returned only when the connection could not be opened. A refused request still returns
// its socket, with ok false, so callers have to test both before they read a body.
std::unique_ptr<VntTrackingSocket> VntVPosClient::exchange(const std::string& path, bool fixQuery,
                                                           const char* tracePrefix, bool& ok)
{
    ok = false;
    if (fixQuery)
        std::cerr << "Connect...\n";
    else
        logPrintf(LOG_DEBUG, "Connect to host: %s:%d", host.c_str(), int(port));
    std::unique_ptr<VntTrackingSocket> socket;
    try {
        socket = std::make_unique<VntTrackingSocket>(host, port);
    } catch (const char* text) {
        logPrintf(LOG_ERROR, "Open client socket failed: %s", text);
        if (fixQuery)
            std::cerr << "Open client socket failed: " << text << "\n";
        return nullptr;
    }
    // Under HTTP/1.0 the server normally closes the connection after its reply, which is what lets
    // the readers take the body up to the close without knowing a length.
    const std::string request = "GET " + path + " HTTP/1.0";
    const std::string shown = maskQuery(path);
    if (fixQuery)
        std::cerr << " - ok\nsend: " << maskQuery(request) << "\n";
    logPrintf(LOG_DEBUG, "%sSend HTTP Query: %s", tracePrefix, shown.c_str());
    socket->sendLine(request);
    socket->sendLine("host: " + host);
    socket->sendLine("");
    if (fixQuery)
        std::cerr << " - ok\n";

    bool first = true;
    for (;;) {
        if (stopRequestedNow())
            break;
        // Waits in slices of one second so that a stop request is noticed even when the server
        // stays silent.
        const int wait = socket->waitData(1000);
        if (wait < 0) {
            if (fixQuery)
                logPrintf(LOG_ERROR, "VPos client socket error: (header)");
            else
                logPrintf(LOG_ERROR, "VPos client socket error: (header) %s", std::strerror(errno));
            break;
        }
        if (wait == 0)
            continue;
        const std::string line = socket->readLine();
        if (!fixQuery)
            logPrintf(LOG_DEBUG, "Got header: %s", line.c_str());
        if (first) {
            first = false;
            // An error page would otherwise reach the parsers as a reply.
            const size_t space = line.find(' ');
            // The number after the first space is the status: "HTTP/1.0 404 Not Found" gives 404
            // and is refused. A line without a space counts as 0, as does the empty line of a peer
            // that closed without answering.
            const int status = space == std::string::npos ? 0 : std::atoi(line.c_str() + space + 1);
            if (line.compare(0, 5, "HTTP/") != 0 || status < 200 || status > 299) {
                std::string trimmed = line;
                while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r'))
                    trimmed.pop_back();
                logPrintf(LOG_ERROR, "Tracking server refused %s: %s", shown.c_str(), trimmed.c_str());
                return socket;
            }
            ok = true;
        }
        // A blank line ends the header and leaves the socket at the first byte of the body. An
        // empty string means the peer closed.
        if (line.empty() || line[0] == '\n' || line[0] == '\r')
            break;
    }
    return socket;
}

// Also true once the peer has closed, since waitData reports that as 1. The read that follows then
// returns nothing, and this is how the callers find the end of the body. False means a stop
// request or a socket error.
bool VntVPosClient::waitBody(VntTrackingSocket& socket)
{
    for (;;) {
        if (stopRequestedNow())
            return false;
        const int wait = socket.waitData(1000);
        if (wait < 0) {
            logPrintf(LOG_ERROR, "VPos client socket error: (data)");
            return false;
        }
        if (wait > 0)
            return true;
    }
}

// Calls onLine once for each line that parses. The result tells only whether a connection was
// made: a refused request gives true as well, with onLine never called.
bool VntVPosClient::readTagPairReply(const std::string& path,
                                     const std::function<void(const std::vector<VntTagPair>&)>& onLine)
{
    bool ok;
    auto socket = exchange(path, false, "", ok);
    if (!socket)
        return false;
    while (ok && waitBody(*socket)) {
        const std::string line = socket->readLine();
        if (line.empty())
            break;
        logPrintf(LOG_DEBUG, "Got line: %s", line.c_str());
        std::vector<VntTagPair> pairs;
        if (parseTagPairs(line, pairs))
            onLine(pairs);
    }
    return true;
}

bool VntVPosClient::queryProtocolInfo()
{
    return readTagPairReply("/getprotocolinfo.php?username=" + user + "&cpassword=" + codedPassword,
                            [this](const std::vector<VntTagPair>& pairs) {
        for (const VntTagPair& pair : pairs) {
            if (pair.first == "date") {
                const bool isLiveNow = pair.second == queryDate;
                {
                    BtkScopedLock guard(lock);
                    live = isLiveNow;
                }
                logPrintf(LOG_DEBUG, "Server date : %s, query date: %s", pair.second.c_str(), queryDate.c_str());
                if (isLiveNow)
                    logPrintf(LOG_DEBUG, "(Live tracking)");
            } else if (pair.first == "time") {
                const int64_t now = int64_t(std::floor(Btk::currentTimeMs() / 1000.0));
                // The difference is server minus local clock, which getServerTime adds back. A
                // server value of 36000 at a local 1000000 gives -964000, and the sum is 36000
                // again.
                const int32_t diff = int32_t(std::atoll(pair.second.c_str()) - now);
                {
                    BtkScopedLock guard(lock);
                    serverTimeDiff = diff;
                }
                logPrintf(LOG_DEBUG, "Server time diff: %d", int(diff));
            }
        }
        // Set by any line that parses, even one with neither date nor time, and it is what lets
        // run() go on to the fixes.
        initialised = true;
    });
}

bool VntVPosClient::queryBannerInfo()
{
    std::vector<std::string> names;
    const bool answered = readTagPairReply("/getbannerinfo.php", [&](const std::vector<VntTagPair>& pairs) {
        for (const VntTagPair& pair : pairs) {
            if (pair.first == "banner") {
                logDebug() << "Found a banner tag with val = " << pair.second;
                names.push_back(pair.second);
            } else if (pair.first == "time") {
                const float seconds = float(stringToDouble(pair.second.c_str()));
                {
                    BtkScopedLock guard(lock);
                    bannerTime = seconds;
                }
                logDebug() << "Banner timer set to " << seconds << " seconds.";
            }
        }
    });
    if (!answered)
        return false;
    // Images are fetched after the list has been read in full, each over a connection of its own.
    // The lock is taken just for the append, so the getters do not wait for a download. An image
    // that fails is left out.
    for (const std::string& name : names) {
        BtkRefPtr<GngImage> image(new GngImage);
        if (fetchBannerImage(name, *image)) {
            BtkScopedLock guard(lock);
            banners.push_back(image);
        }
    }
    return true;
}

bool VntVPosClient::fetchBannerImage(const std::string& name, GngImage& image)
{
    bool ok;
    auto socket = exchange("/" + name, false, "", ok);
    if (!socket || !ok)
        return false;
    // The download goes to a file of our own naming, never to the reply's name in the
    // data folder, where it could overwrite a shipped file. The extension is kept so the
    // image reader can tell the format.
    std::string suffix;
    const size_t dot = name.rfind('.');
    // Eight characters at most, dot included, and letters or digits after it: "logo.png" keeps
    // ".png", while "a.b/c" loses its suffix altogether, which also ends the loop.
    if (dot != std::string::npos && name.size() - dot <= 8) {
        suffix = name.substr(dot);
        for (size_t i = 1; i < suffix.size(); ++i)
            if (!std::isalnum(static_cast<unsigned char>(suffix[i])))
                suffix.clear();
    }
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "vt-banner-XXXXXX").string() + suffix;
    // The six X must stand right before the suffix, whose length is passed along. The call creates
    // the file and writes the chosen name into pattern, which is the real path from here on.
    const int fd = ::mkstemps(&pattern[0], int(suffix.size()));
    if (fd < 0)
        return false;
    FILE* file = ::fdopen(fd, "wb");
    // From a successful fdopen on, the descriptor belongs to file and fclose closes it; here it is
    // still ours to close.
    if (!file) {
        ::close(fd);
        std::remove(pattern.c_str());
        return false;
    }
    size_t total = 0;
    while (waitBody(*socket)) {
        bool over = false;
        const std::string bytes = socket->receiveAtMost(maxBannerBytes - total, over);
        if (over) {
            logPrintf(LOG_WARNING, "Banner image %s passes %zu bytes, dropped", name.c_str(), maxBannerBytes);
            // Pushes total past the limit so that the test after the loop rejects the image.
            total = maxBannerBytes + 1;
            break;
        }
        if (bytes.empty())
            break;
        logDebug() << "Got " << bytes.size() << " bytes.";
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        total += bytes.size();
    }
    // Closed before loading, because written bytes may still sit in the stream's buffer until
    // then.
    std::fclose(file);
    bool loaded = total <= maxBannerBytes && GngImageIO::loadImage(image, pattern);
    if (loaded)
        logDebug() << "Loaded banner image: " << name;
    else
        logWarning() << "Failed to load banner image: " << name;
    std::remove(pattern.c_str());
    return loaded;
}

// The caller holds the aircraft's fixLock.
int32_t VntVPosClient::fixCount(VntTrackingAircraft* aircraft)
{
    return int32_t(aircraft->trackFixes.size());
}

bool VntVPosClient::queryFixes(double end)
{
    if (mode == COMPETITION) {
        for (auto& entry : trackedAircraft) {
            double newest;
            {
                // Held just to read the time. The reply is handled inside getTrackerdata, where
                // handleFixLine takes the same lock to add fixes, so it must be free by then.
                BtkScopedLock guard(entry.second->fixLock);
                newest = entry.second->getLastFixTime();
            }
            if (newest < end)
                getTrackerdata(entry.second, newest, end);
        }
        return true;
    }
    bool any = false;
    double newest = 0;
    for (auto& entry : trackedAircraft) {
        VntTrackingAircraft* aircraft = entry.second;
        double last;
        int32_t count;
        {
            BtkScopedLock guard(aircraft->fixLock);
            last = aircraft->getLastFixTime();
            count = fixCount(aircraft);
        }
        // Outside live tracking, an aircraft without fixes is passed over, so that it does not
        // pull the common start time back.
        if (!isLive() && count == 0)
            continue;
        std::cerr << aircraft->competitionId << ": Newest fix = " << last << "\n";
        // One query serves all aircraft, so it starts after the oldest of their last fixes. With
        // last fixes at 100 and 160 it asks from 101, or the first aircraft would miss a minute.
        newest = any ? std::min(newest, last) : last;
        any = true;
        std::cerr << "Prev time = " << newest << "\n";
    }
    if (newest >= end)
        return true;
    const std::string path = std::string(mode == VIEWER ? "/getviewerdata.php?" : "/getpilotdata.php?") +
                             "querytype=getintfixes" + userKeys(newest + 1, end);
    bool ok;
    auto socket = exchange(path, true, "", ok);
    if (!socket)
        return false;
    if (ok)
        readFixReply(*socket);
    return true;
}

// Asks for one aircraft of the contest, from the second after start, since the fix at start is
// already there. As in queryFixes, a refused request still gives true.
bool VntVPosClient::getTrackerdata(VntTrackingAircraft* aircraft, double start, double end)
{
    const std::string path = "/gettrackerdata.php?querytype=getintfixes&contestname=" + contest +
                             "&trackerid=" + aircraft->trackerId + userKeys(start + 1, end);
    bool ok;
    auto socket = exchange(path, true, "getTrackerdata: ", ok);
    if (!socket)
        return false;
    if (ok)
        readFixReply(*socket);
    return true;
}

void VntVPosClient::readFixReply(VntTrackingSocket& socket)
{
    // Plain replies are handled line by line as they arrive. A compressed one has to be complete
    // before it can be unpacked, so its fixes come all at once or not at all.
    if (!useCompression) {
        while (waitBody(socket)) {
            const std::string line = socket.readLine();
            if (line.empty())
                break;
            handleFixLine(line);
        }
        return;
    }
    if (!waitBody(socket))
        return;
    bool over = false;
    std::string body = socket.receiveAtMost(maxCompressedBody, over);
    if (over) {
        logPrintf(LOG_ERROR, "Compressed tracking reply passes %zu bytes, dropped", maxCompressedBody);
        return;
    }
    // Noted for the log messages before body is moved away.
    const size_t compressed = body.size();
    std::string text;
    const int code = inflateGzip(std::move(body), text);
    // Text unpacked before the failure is dropped too, so no half line at its end can pass for a
    // fix.
    if (code != 0) {
        logPrintf(LOG_ERROR, "zlib uncompress failed: %s: in = %d bytes, out = %d bytes", inflateErrorName(code),
                  int(compressed), int(text.size()));
        return;
    }
    std::vector<std::string> lines;
    Btk::split(text, "\n", lines, false);
    logPrintf(LOG_DEBUG, "zlib uncompress: src = %d bytes, dst = %d bytes, %d lines", int(compressed),
              int(text.size()), int(lines.size()));
    for (const std::string& line : lines)
        handleFixLine(line);
}

// Takes two kinds of line: tag pairs, of which the data delay is used, and fixes of six
// comma-separated fields: tracker id, time stamp, latitude, longitude, altitude and a number that
// must not be 0. A line that fails a test is dropped without a message.
void VntVPosClient::handleFixLine(const std::string& line)
{
    if (line.empty())
        return;
    if (line[0] == '{') {
        std::vector<VntTagPair> pairs;
        if (!parseTagPairs(line, pairs))
            return;
        for (const VntTagPair& pair : pairs) {
            if (pair.first == "datadelay") {
                // The reply gives minutes and dataDelay holds seconds: 15 becomes 900. It replaces
                // a value set through setDataDelay.
                const int32_t seconds = int32_t(std::atol(pair.second.c_str()) * 60);
                {
                    BtkScopedLock guard(lock);
                    dataDelay = seconds;
                }
                logPrintf(LOG_DEBUG, "Data delay changed to: %d seconds", int(seconds));
            }
        }
        return;
    }
    std::vector<std::string> fields;
    if (Btk::split(line, ",", fields, false) != 6)
        return;
    const std::string& stamp = fields[1];
    // Hour and minute must be there; a missing second counts 0.
    if (stamp.size() < 12)
        return;
    const std::string date = stamp.substr(0, 8);
    const int hour = readInt(stamp, 8, 2), minute = readInt(stamp, 10, 2), second = readInt(stamp, 12, 2);
    if (hour > 23 || hour < 0 || minute < 0 || second < 0)
        return;
    if (stringToDouble(fields[5].c_str()) == 0.0 || date != queryDate)
        return;
    const double lat = stringToDouble(fields[2].c_str());
    const double lon = stringToDouble(fields[3].c_str());
    const double alt = stringToDouble(fields[4].c_str());
    // The finite tests are needed beside the limits, since NaN compares false with everything and
    // would pass them.
    if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(alt) || std::fabs(lat) > 90.0 ||
        std::fabs(lon) > 180.0 || std::fabs(alt) > 100000.0)
        return;
    const auto found = trackedAircraft.find(fields[0]);
    if (found == trackedAircraft.end())
        return;
    BtkScopedLock guard(found->second->fixLock);
    // The time is in seconds of the day: a stamp ending in 100530 gives 10 * 3600 + 5 * 60 + 30 =
    // 36330.
    found->second->addFix(lat, lon, alt, hour * 3600 + minute * 60 + second);
}
