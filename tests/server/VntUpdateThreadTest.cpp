// The hand-over between the main loop and the web feed's worker, with the HTTP POST
// replaced by a recorder: the main thread ticks and hands over while the worker reads the
// same values under its lock. Run under ThreadSanitizer too.
#include "ServerHarness.h"

#include "server/VntUpdateThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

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
    std::vector<std::string> bodies;
    std::atomic<int> posts{0};
    web.transport = [&](const std::string& url, const std::string& body, int timeoutMs, std::string& reply,
                        std::string&) {
        EXPECT_EQ(timeoutMs, 5000);
        std::lock_guard<std::mutex> guard(recordMutex);
        bodies.push_back(url + "?" + body);
        reply = url.find("server_update") != std::string::npos ? "ID=3\n" : "ID=" + std::to_string(10 + posts.load());
        ++posts;
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a pass the main loop can run into
        return true;
    };
    h.server->startWebFeed();

    int handOvers = 0, refused = 0;
    for (int i = 0; i < 400 && handOvers < 40; ++i) {
        h.server->player(idA)->currentState.altitude = 1000 + i; // changes between passes
        h.server->player(idB)->idle = (i / 50) % 2 == 1;
        h.server->player(idB)->idleTimeLeft = 300;
        h.server->webCountdown = 0;
        h.server->tick(0);
        if (h.server->webCountdown > 0)
            ++handOvers;
        else
            ++refused;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_GE(handOvers, 10);
    for (int i = 0; i < 2000 && posts < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    h.server->updateThread.reset(); // stops and joins the worker

    std::lock_guard<std::mutex> guard(recordMutex);
    ASSERT_GE(bodies.size(), 3u);
    EXPECT_EQ(bodies[0].find("http://127.0.0.1:9/a/multiplayer/server_update/?Name="), 0u);
    bool valueForm = false;
    for (const std::string& body : bodies)
        valueForm = valueForm || body.find("server_update/?ID=3&NumPlayers=") != std::string::npos;
    EXPECT_TRUE(valueForm);
}
