// The simulator's own flight services: the cockpit instruments, the device layer's joystick,
// head tracker and OpenAL sound, and the data links (UDP telemetry, remote control, online
// tracking, the multiplayer client and session), each set up from the options as the
// flight screen creates it. vtsim installs them before its window exists; parts not listed
// here stay the null ones.
#pragma once

#include "instruments/VntInstrumentServices.h"

class VntOpenALSoundEnvironment;

class VntSimulatorServices : public VntInstrumentServices
{
public:
    std::unique_ptr<VntJoystickInput> createJoystick() override;
    std::unique_ptr<VntHeadTracker> createHeadTracker(int port) override;
    // The environment that createAircraftSound attaches the aircraft sounds to from now on.
    std::unique_ptr<VntSoundEnvironment> createSoundEnvironment() override;
    // Imperial units (option "units") select knots and feet for "simmeters".
    std::unique_ptr<VntTelemetryOutput> createTelemetryOutput() override;
    // Listens on the option "remote_control_address".
    std::unique_ptr<VntRemoteControlListener> createRemoteControl() override;
    // The service domain and salt and "vpos_use_compression" from the options.
    std::unique_ptr<VntTrackingClient> createTrackingClient() override;
    // The ENet client and the multiplayer session over it.
    std::unique_ptr<VntMultiplayerClient> createClient() override;
    std::unique_ptr<VntMultiplayerSession> createMultiplayerSession(VntFlightModule& flight) override;
    // Aircraft sounds on the environment once it is open, else the silent ones. Also called
    // from a joining player's loader thread: the environment is set before any aircraft
    // loads and lives as long as the flight that made it.
    VntAircraftSoundBase* createAircraftSound() override;

private:
    VntOpenALSoundEnvironment* sound_ = nullptr;
};
