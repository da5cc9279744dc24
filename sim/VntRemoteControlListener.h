// The remote-control listener as the flight screen drives it: started at init, its queued
// command lines taken after each step, stopped at exit. The multiplayer layer implements
// it; the flight services create it.
#pragma once

#include <string>
#include <vector>

class VntRemoteControlListener
{
public:
    virtual ~VntRemoteControlListener() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Moves the queued command lines out, oldest first.
    virtual void takeLines(std::vector<std::string>& out) = 0;

    int mode = 0; // 0 UDP, 1 TCP
    int port = 6070;
};

// Null implementation: listens to nothing until the multiplayer layer binds the real one.
class VntNullRemoteControl : public VntRemoteControlListener
{
public:
    void start() override {}
    void stop() override {}
    void takeLines(std::vector<std::string>&) override {}
};
