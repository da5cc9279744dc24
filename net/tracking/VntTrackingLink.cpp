/*
 * Adapts the flight screen's tracking interface to the VPos client, which does the network work.
 * Most calls pass straight through; start() first copies the settings the screen has written into
 * public fields.
 */
#include "net/tracking/VntTrackingLink.h"

#include "aircraft/VntTrackingAircraft.h"

#include <cmath>

VntTrackingLink::VntTrackingLink(const std::string& serviceDomain, const std::string& serviceSalt,
                                 bool useCompression)
{
    client.setService(serviceDomain, serviceSalt);
    client.useCompression = useCompression;
}

void VntTrackingLink::configure(const std::string& user, const std::string& password, const std::string& server,
                                int port)
{
    client.configure(user, password, server, port);
}

void VntTrackingLink::setContest(const std::string& contest)
{
    client.setContest(contest);
}

void VntTrackingLink::setDataDelay(double seconds)
{
    client.setDataDelay(int32_t(seconds));
}

double VntTrackingLink::getServerTime()
{
    return client.getServerTime();
}

void VntTrackingLink::addAircraft(VntAircraft* aircraft)
{
    // For another kind of aircraft the cast gives null, which the client's addAircraft ignores.
    client.addAircraft(dynamic_cast<VntTrackingAircraft*>(aircraft));
}

void VntTrackingLink::start()
{
    client.queryDate = date;
    client.mode = mode;
    // Rounded, not cut: 4.6 becomes 5 wake-ups between fix queries.
    client.queryPeriod = int32_t(std::lround(dataInterval));
    client.start();
}

void VntTrackingLink::stop()
{
    client.stop();
}

void VntTrackingLink::join()
{
    client.join();
}
