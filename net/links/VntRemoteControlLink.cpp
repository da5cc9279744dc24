/*
 * Owns one listener at a time and replaces it on each start, because a stopped one keeps its stop
 * flag.
 */
#include "net/links/VntRemoteControlLink.h"

#include "base/BtkLogger.h"

void VntRemoteControlLink::start()
{
    stop();
    listener_ = std::make_unique<VntRemoteControl>(mode, port);
    // Must precede the start, since the thread reads the address unlocked.
    if (!listener_->setAddress(address_))
        logWarning() << "VntRemoteControl: \"" << address_ << "\" is no IPv4 address, listening on 127.0.0.1";
    listener_->start();
}

void VntRemoteControlLink::stop()
{
    if (listener_)
        listener_->shutdown();
}

void VntRemoteControlLink::takeLines(std::vector<std::string>& out)
{
    if (listener_)
        listener_->runPendingLines([&out](const std::string& line) { out.push_back(line); });
}
