// The hand-over to the web status feed's worker: never waits for it.
#include "server/VntServer.h"

#include "base/BtkLogger.h"
#include "base/BtkTimer.h"
#include "server/VntSrvInput.h"
#include "server/VntUpdateThread.h"

#include <QHostInfo>

#include <algorithm>

// Creates the worker and fills in what stays fixed, without starting it. With the feed turned off
// updateThread stays null, which the other two methods check.
void VntServer::setUpWebFeed()
{
    if (!webFeed)
        return;
    updateThread = std::make_unique<VntUpdateThread>();
    VntUpdateThread& web = *updateThread;
    web.baseUrl = webAddress;
    web.setServerName(situation.mp_server_name);
    web.scenery = sceneryName;
    // The host name is stored in the situation before web.address is read from it, so the feed and
    // the scan reply give the same name.
    if (situation.mp_server_address.empty()) {
        const std::string hostName = QHostInfo::localHostName().left(255).toStdString();
        situation.mp_server_address = hostName; // the LAN reply names it too
    }
    web.address = situation.mp_server_address;
    web.gamePort = situation.mp_server_port;
    web.setTask(situation.task);
    web.description = situation.flight_desc;
    // The feed is told of 32 places at most: a server set to 50 reports 32.
    web.maximumPlayers = std::min(situation.mp_max_players, 32);
}

// Can be called again at no cost: a worker that is running is left alone.
void VntServer::startWebFeed()
{
    if (!updateThread || updateThread->isStarted())
        return;
    updateThread->start();
}

bool VntServer::sendWebUpdate()
{
    // tryLock() comes last in the chain, so no early return leaves the lock held. If the worker
    // has the lock, this update is skipped and false tells the caller that nothing was handed
    // over.
    if (!webFeed || !updateThread || !updateThread->lock.tryLock())
        return false;
    VntUpdateThread& web = *updateThread;
    // Counts the active players in all slots, also those past the worker's table that the loop
    // below does not reach.
    web.players = 0;
    for (VntSrvPlayer* p : players)
        web.players += p && !p->idle ? 1 : 0;
    web.uptime = int32_t((Btk::currentTimeMs() - startTime) / 1000);
    logPrintf(LOG_DEBUG, "sendWebUpdate: #players = %d, uptime = %d", web.players, web.uptime);
    for (size_t i = 0; i < players.size() && i < size_t(VntUpdateThread::maxPlayers); ++i) {
        VntSrvPlayer* p = players[i];
        auto& entry = web.webPlayers[i];
        if (!p) {
            entry.reset();
            continue;
        }
        // The slot has passed to another player or aircraft since the last update; the old entry
        // is taken out before the present player is looked at.
        if (entry && (entry->nick != p->nick || entry->aircraft != p->aircraftId)) {
            logPrintf(LOG_ERROR, "sendWebUpdate: bogus player: %s, old nick = %s", p->logNick().c_str(), VntSrvInput::logSafe(entry->nick).c_str());
            web.removePlayer(int(i));
        }
        if (!entry) {
            // An idle player gets no new entry, but one that already has an entry is still
            // updated.
            if (p->idle)
                continue;
            web.addPlayer(*p);
        }
        web.updatePlayer(*p);
    }
    // Unlocked before the post, so the woken worker does not run straight into a lock still held
    // here.
    web.lock.unlock();
    web.semaphore->post();
    return true;
}
