#include "server/VntSrvPlayer.h"

namespace {
VntNetState unsetState()
{
    VntNetState state;
    state.time = -1;
    state.latitude = 9999;
    state.longitude = 9999;
    return state;
}
} // namespace

VntSrvPlayer::VntSrvPlayer(VntServer* owner, _ENetPeer* connection, int id, uint32_t machine)
    : server(owner), peer(connection), playerId(id), machineId(machine), currentState(unsetState()),
      previousState(unsetState())
{
    launch.winchLatitude = 9999;
    launch.winchLongitude = 9999;
}

void VntSrvPlayer::update(float dt)
{
    if (idle)
        idleTimeLeft -= dt;
}

void VntSrvPlayer::updateState(const VntNetState& state)
{
    previousState = currentState;
    currentState = state;
    hooked = (state.flags & STATE_HOOKED) != 0;
}
