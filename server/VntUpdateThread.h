// The web status feed's worker: woken by the main thread once per hand-over, it POSTs one
// server update and one update per player to the multiplayer web service as form-encoded
// requests and keeps the IDs the service returns. The main thread only writes the values
// after a try-lock on `lock` succeeded; the worker holds it for a whole pass of requests.
//
// Reply lines the worker reads (any others are ignored):
//   ID=17
#pragma once

#include "base/BtkMutex.h"
#include "base/BtkRefPtr.h"
#include "base/BtkSemaphore.h"
#include "base/BtkThread.h"
#include "navdata/VntTaskPoint.h"
#include "server/VntWebPlayer.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class VntSrvPlayer;

class VntUpdateThread : public BtkThread
{
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;
    static constexpr int maxPlayers = 32;

    VntUpdateThread();
    ~VntUpdateThread() override; // stops and joins a started worker

    void run() override;
    void setServerName(const std::string& serverName) { name = serverName; }
    // The task's name, length and turn points when it has more than one point.
    void setTask(const std::vector<VntTaskPoint>& points);

    bool postServerUpdate(int timeoutMs);
    bool postPlayerUpdate(VntWebPlayer& record, int timeoutMs);
    void addPlayer(const VntSrvPlayer& player);
    void removePlayer(int id);
    void updatePlayer(const VntSrvPlayer& player);

    // The form fields in their order: registration until the ID is known, then the values.
    Fields serverFields() const;
    Fields playerFields(const VntWebPlayer& record) const;
    // Every value percent-encoded (UTF-8), fields joined by "&".
    static std::string encodeForm(const Fields& fields);
    // The last "ID" line's number: true with it (0 when it is not a number; `valid` tells).
    static bool readId(const std::string& reply, int32_t& id, bool& valid);

    BtkMutex lock;
    BtkRefPtr<BtkSemaphore> semaphore;
    std::atomic<bool> stopFlag{false}, runningFlag{false};
    int32_t players = 0;
    int32_t maximumPlayers = 32;
    int32_t uptime = 0; // s since the main loop started
    int32_t serverId = -1;
    int32_t gamePort = 1610;
    std::string name, description, address, scenery, baseUrl;
    std::string taskName = "Free Flight";
    float taskDistance = 0; // km
    std::vector<VntTaskPoint> taskPoints;
    std::array<std::unique_ptr<VntWebPlayer>, maxPlayers> webPlayers;
    int requestTimeoutMs = 5000;
    // Stands in for the HTTP POST (URL, form body, time-out ms, out reply, out error text);
    // empty: Qt Network on this thread. Tests put a recorder here.
    std::function<bool(const std::string&, const std::string&, int, std::string&, std::string&)> transport;

private:
    // One POST on this thread; false with the error text on a network error or time-out.
    bool post(const std::string& path, const Fields& fields, int timeoutMs, std::string& reply, std::string& error);
};
