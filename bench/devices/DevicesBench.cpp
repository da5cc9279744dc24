// One joystick step over four SDL virtual sticks, and one head-tracker read that drains
// 100 queued datagrams from the loopback stream.
#include "devices/headtracker/VntTrackIR.h"
#include "devices/joystick/VntJoystick.h"

#include <SDL.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

// Both benchmarks replace hardware with something local to the process: SDL virtual sticks for the
// joystick, a loopback UDP socket for the tracker. Setup stays outside the timed loop, and the
// tracker's queue is refilled with the clock paused.
static void BM_JoystickPollFourSticks(benchmark::State& state)
{
    // Must be set before events arrive: without a focused window SDL would otherwise drop joystick
    // input.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    for (int i = 0; i < 4; ++i)
        SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 8, 32, 1);
    VntJoystick joystick;
    joystick.initDevices(nullptr);
    // Spreads eight slots over four sticks, two on each: slots 1 and 5 both use stick 1.
    for (int slot = 0; slot < 8; ++slot)
        joystick.axisSlot[slot] = {slot % 4, slot, 1, true, 0.05f};
    float sum = 0;
    for (auto _ : state) {
        joystick.poll();
        for (int slot = 0; slot < 8; ++slot) {
            float value = 0;
            joystick.axis(slot, value);
            sum += value;
        }
        benchmark::DoNotOptimize(joystick.panLeft());
    }
    benchmark::DoNotOptimize(sum);
    state.SetLabel("per step, 4 devices");
    // The object outlives the SDL subsystem, being destroyed at the end of the function, so its
    // devices are released while SDL still runs.
    joystick.devices.release();
    while (SDL_NumJoysticks() > 0)
        SDL_JoystickDetachVirtual(0);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}
BENCHMARK(BM_JoystickPollFourSticks)->Unit(benchmark::kMicrosecond);

static void BM_TrackerUpdateHundredQueued(benchmark::State& state)
{
    int sender = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the kernel picks a free one; getsockname reads it back into
    // address, which later serves as the destination.
    bind(sender, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(sender, reinterpret_cast<sockaddr*>(&address), &size);
    int port = ntohs(address.sin_port);
    close(sender); // free the port for the tracker
    sender = socket(AF_INET, SOCK_DGRAM, 0);
    VntTrackIR tracker(port);
    if (!tracker.init(nullptr)) {
        state.SkipWithError("cannot bind the tracker port");
        return;
    }
    unsigned char datagram[48] = {};
    double yaw = 45.0;
    // Offset 24 is the fourth of the six doubles in 48 bytes; the other five stay 0.
    memcpy(datagram + 24, &yaw, sizeof yaw); // little-endian hosts only
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 100; ++i)
            sendto(sender, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
        state.ResumeTiming();
        benchmark::DoNotOptimize(tracker.update());
    }
    state.SetLabel("per update, 100 datagrams queued");
    close(sender);
}
BENCHMARK(BM_TrackerUpdateHundredQueued)->Unit(benchmark::kMicrosecond);
