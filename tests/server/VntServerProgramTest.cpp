// vtserver run as its own process on the demo scenery with no display: it starts, serves a
// client and stops through the kill file.
#include "ServerHarness.h"

#include <gtest/gtest.h>

#include "ServerProcess.h"

#include <csignal>
#include <sys/wait.h>

// Runs the real vtserver binary against a temporary user directory and drives it from outside with
// files and a network client. The client connects, logs in and waits for the server info; only
// then is the kill file written, so someone is there to receive its message. Once the process has
// been reaped, the exit status, the removed files and the log are checked.
TEST(VntServerProgram, KillFileSendsItsMessageAndEndsTheProgramCleanly)
{
    ASSERT_EQ(enet_initialize(), 0);
    TempDir user;
    const uint16_t port = freeUdpPort();
    user.write("servers/VTServer.stn", "terrainId = demo\ntime = 120000\ndate = 15062025\nmp_server_port = " +
                                           std::to_string(port) + "\n");
    user.write("servers/VTServer.pid", "1 0\n");
    pid_t pid = spawnWithoutDisplay({std::string(VT_BINARY_DIR) + "/bin/vtserver", "-userdir=" + user.path(),
                                     "-datadir=" + std::string(VT_BINARY_DIR) + "/data", "-stn=VTServer.stn"});
    ASSERT_GT(pid, 0);

    TestClient client;
    bool gotInfo = false, gotMessage = false;
    std::string message;
    bool killed = false;
    for (int round = 0; round < 3000 && !gotMessage; ++round) { // at most about 30 s
        // The new process may not be listening yet, so an unconnected peer is dropped and replaced
        // every 200 rounds, roughly 2 s.
        if (!client.peer || (!client.connected && round % 200 == 0)) {
            if (client.peer)
                enet_peer_reset(client.peer);
            client.connectTo(port);
        }
        bool wasConnected = client.connected;
        client.pump();
        if (client.connected && !wasConnected) {
            VntNetMessage login;
            writeLogin(login, VntNetLogin{1, 8, 0x42, "Pilot", "nick"});
            client.send(login);
        }
        gotInfo = gotInfo || !client.take(VntNet::SERVER_INFO).empty();
        // The flag keeps the kill file from being written again after the server removes it, which
        // would break the check below that it is gone.
        if (gotInfo && !killed) {
            user.write("servers/VTServer.kill", "0\nServer closing\n");
            killed = true;
        }
        std::vector<Received> notices = client.take(VntNet::SERVER_MSG);
        if (!notices.empty()) {
            VntNetMessage m(notices[0].bytes.data(), notices[0].bytes.size());
            uint8_t op = 0;
            // The opcode byte has to be read off before the message body.
            gotMessage = m.readUInt8(op) && readServerMessage(m, message);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int status = -1;
    for (int i = 0; i < 1000 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Zero means the child still runs after about 10 s. If the loop already reaped it, this call
    // returns -1 and leaves status alone.
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(gotInfo);
    EXPECT_EQ(message, "Server closing");
    // A server that had to be killed fails here, since it ended by signal and has no exit code.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(std::filesystem::exists(user.file("servers/VTServer.kill")));
    EXPECT_FALSE(std::filesystem::exists(user.file("servers/VTServer.pid")));
    const std::string log = TempDir::read(user.file("servers/vtserver.log"));
    EXPECT_NE(log.find("protocol V1.08"), std::string::npos);
    EXPECT_NE(log.find("Server Shutdown"), std::string::npos);
    enet_deinitialize();
}
