/*
 * Makes the device and data link objects a flight asks for, each call building a new one that the
 * caller then owns. Links that need settings get them from theOptions at the moment of the call.
 * The sound environment is the one object remembered here, because aircraft sounds made later have
 * to attach to it.
 */
#include "net/services/VntSimulatorServices.h"

#include "aircraft/VntAircraftSoundBase.h"
#include "devices/headtracker/VntHeadTrackerDevice.h"
#include "devices/joystick/VntJoystickDevice.h"
#include "devices/sound/VntOpenALSoundEnvironment.h"
#include "navdata/VntOptions.h"
#include "net/links/VntRemoteControlLink.h"
#include "net/multiplayer/VntMPClient.h"
#include "net/multiplayer/VntMultiplayer.h"
#include "net/services/VntFlightTelemetryLink.h"
#include "net/tracking/VntTrackingLink.h"
#include "sim/VntSimGlobals.h"

std::unique_ptr<VntJoystickInput> VntSimulatorServices::createJoystick()
{
    return std::make_unique<VntJoystickDevice>();
}

std::unique_ptr<VntHeadTracker> VntSimulatorServices::createHeadTracker(int port)
{
    return std::make_unique<VntHeadTrackerDevice>(port);
}

std::unique_ptr<VntSoundEnvironment> VntSimulatorServices::createSoundEnvironment()
{
    auto environment = std::make_unique<VntOpenALSoundEnvironment>();
    // A plain pointer is noted before ownership leaves with the return value. It does not keep the
    // environment alive, and a later call replaces it.
    sound_ = environment.get();
    return environment;
}

std::unique_ptr<VntTelemetryOutput> VntSimulatorServices::createTelemetryOutput()
{
    return std::make_unique<VntFlightTelemetryLink>(theOptions.units == 1);
}

std::unique_ptr<VntRemoteControlListener> VntSimulatorServices::createRemoteControl()
{
    return std::make_unique<VntRemoteControlLink>(theOptions.remote_control_address);
}

std::unique_ptr<VntTrackingClient> VntSimulatorServices::createTrackingClient()
{
    return std::make_unique<VntTrackingLink>(theOptions.vpos_service_domain, theOptions.vpos_service_salt,
                                             theOptions.vpos_use_compression);
}

VntAircraftSoundBase* VntSimulatorServices::createAircraftSound()
{
    // Sound off or its device refused: samples would only fail to load, one line each.
    if (!sound_ || !VntSoundEnv::soundAvailable())
        return VntFlightServices::createAircraftSound();
    return sound_->createAircraftSound();
}

std::unique_ptr<VntMultiplayerClient> VntSimulatorServices::createClient()
{
    return std::make_unique<VntMPClient>();
}

std::unique_ptr<VntMultiplayerSession> VntSimulatorServices::createMultiplayerSession(VntFlightModule& flight)
{
    return std::make_unique<VntMultiplayer>(flight);
}
