/*
 * Forwards samples to the UDP output, handing over the protocol only when its number has changed.
 */
#include "net/links/VntTelemetryLink.h"

void VntTelemetryLink::update(float time, const VntTelemetrySample& sample)
{
    if (protocol != announced_) {
        output.setProtocol(VntOutputUDP::protocolName(protocol), imperial);
        announced_ = protocol;
    }
    output.update(time, sample);
}
