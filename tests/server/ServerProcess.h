// vtserver as its own process for the tests: a free UDP port for it and a start without
// any display in its environment.
#pragma once

#include <enet/enet.h>

#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <vector>

extern char** environ;

inline uint16_t freeUdpPort()
{
    ENetAddress any{ENET_HOST_ANY, 0};
    ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    enet_socket_bind(socket, &any);
    ENetAddress bound;
    enet_socket_get_address(socket, &bound);
    enet_socket_destroy(socket);
    return bound.port;
}

inline pid_t spawnWithoutDisplay(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0 && std::string(*e).rfind("WAYLAND_DISPLAY=", 0) != 0)
            env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}
