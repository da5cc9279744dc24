// The hand-over between the main loop and the web feed's worker, with the HTTP POST
// replaced by a recorder: the main thread ticks and hands over while the worker reads the
// same values under its lock. Run under ThreadSanitizer too.
#include "ServerHarness.h"

#include "server/VntUpdateThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

TEST(VntUpdateThread, HandOversAndPassesShareTheValuesOnlyUnderTheLock)
{
    ServerHarness h;
    ASSERT_TRUE(h.start({"vtserver", "-stn=VTServer.stn", "-web=http://127.0.0.1:9"}));
    TestClient a, b;
    uint8_t idA = 0, idB = 0;
    ASSERT_TRUE(h.join(a, 0xA, idA));
    ASSERT_TRUE(h.join(b, 0xB, idB));

    VntUpdateThread& web = *h.server->updateThread;
    std::mutex recordMutex;
    std::condition_variable recorded;
    std::vector<std::string> bodies; // under recordMutex
    web.transport = [&](const std::string& url, const std::string& body, int timeoutMs, std::string& reply,
                        std::string&) {
        EXPECT_EQ(timeoutMs, 5000);
        {
            std::lock_guard<std::mutex> guard(recordMutex);
            reply = url.find("server_update") != std::string::npos ? "ID=3\n" : "ID=" + std::to_string(10 + bodies.size());
            bodies.push_back(url + "?" + body);
        }
        recorded.notify_all();
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a pass the main loop can run into
        return true;
    };
    h.server->startWebFeed();

    // Every hand-over queues a pass, however late the worker runs: the first registers the
    // server, the later ones report its values under the ID the first one got.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int handOvers = 0;
    for (int i = 0; handOvers < 40 && std::chrono::steady_clock::now() < deadline; ++i) {
        h.server->player(idA)->currentState.altitude = 1000 + i; // changes between passes
        h.server->player(idB)->idle = (i / 10) % 2 == 1;
        h.server->player(idB)->idleTimeLeft = 300;
        h.server->webCountdown = 0;
        h.server->tick(0);
        if (h.server->webCountdown > 0)
            ++handOvers;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_EQ(handOvers, 40);
    const std::string valueForm = "http://127.0.0.1:9/a/multiplayer/server_update/?ID=3&NumPlayers=";
    auto reported = [&] {
        return std::any_of(bodies.begin(), bodies.end(),
                           [&](const std::string& body) { return body.find(valueForm) == 0; });
    };
    {
        std::unique_lock<std::mutex> lock(recordMutex);
        EXPECT_TRUE(recorded.wait_until(lock, deadline, reported)) << bodies.size() << " posts";
    }
    h.server->updateThread.reset(); // stops and joins the worker

    std::lock_guard<std::mutex> guard(recordMutex);
    ASSERT_GE(bodies.size(), 4u);
    EXPECT_EQ(bodies[0].find("http://127.0.0.1:9/a/multiplayer/server_update/?Name="), 0u);
}
