// The remote-control listener behind the flight screen's interface: started at init on the
// configured mode, port and address, its lines taken after each step, stopped and joined at
// exit.
#pragma once

#include "net/links/VntRemoteControl.h"
#include "sim/VntRemoteControlListener.h"

#include <memory>

class VntRemoteControlLink : public VntRemoteControlListener
{
public:
    // address: the IPv4 address to listen on ("127.0.0.1" by default).
    explicit VntRemoteControlLink(std::string address = "127.0.0.1") : address_(std::move(address)) {}
    ~VntRemoteControlLink() override { stop(); }

    void start() override;
    void stop() override;
    void takeLines(std::vector<std::string>& out) override;

    VntRemoteControl* listener() { return listener_.get(); }

private:
    std::string address_;
    std::unique_ptr<VntRemoteControl> listener_;
};
