#!/usr/bin/env bash
# vtsim's main thread on the demo flight in the cockpit view (1280 x 800, Mesa's software
# renderer), as a pilot runs it: CPU per frame, split into the simulation step, the render
# and the rest of the event loop, and the cloud impostors' share, from a perf profile of
# the running program.
#   bench/sim/vtsim-frame-profile.sh [build folder] [seconds] [kept folder]
# Needs xvfb-run and perf (Debian's linux-perf); frames are counted with a user-space probe
# on the flight screen's render, which needs root (without it only the shares are given).
# Everything runs in a temporary HOME and user folder; the remote-control port is on
# 127.0.0.1. A third argument keeps the profile there.
set -uo pipefail
build=$(cd "${1:-build}" && pwd) || exit 1
seconds=${2:-20}
work=$(mktemp -d)
probe_added=false
cleanup() {
  $probe_added && perf probe -q -d "probe_vtsim:vtframe" 2>/dev/null
  [ -n "${3:-}" ] && mkdir -p "$3" && cp "$work"/perf.data "$work"/report.txt "$work"/vtsim.out "$work"/user/vtsim.log "$3"/ 2>/dev/null
  rm -rf "$work"
}
trap 'cleanup "$@"' EXIT
export HOME=$work/home VT_LAN_SCAN_TARGET=127.0.0.1:9 LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null
mkdir -p "$HOME"
cp -r "$build/demo-user" "$work/user"
port=$(( 20000 + RANDOM % 20000 ))
sed -i 's/^show_help_on_startup = .*/show_help_on_startup = false/; s/^use_remote_control = .*/use_remote_control = true/' \
  "$work/user/options.dat"
printf 'anisotropic_filter = 1\nremote_control_mode = UDP\nremote_control_port = %s\n' "$port" >> "$work/user/options.dat"
say() { printf '%s\n' "$1" > "/dev/udp/127.0.0.1/$port"; }

xvfb-run -a -s "-screen 0 1280x800x24" "$build/bin/vtsim" -datadir="$build/data" -userdir="$work/user" \
  -gui=none >"$work/vtsim.out" 2>&1 &
runner=$!
pid=
for _ in $(seq 240); do
  if grep -q "Enter flight mode" "$work/user/vtsim.log" 2>/dev/null; then
    pid=$(pgrep -n -x vtsim)
    break
  fi
  sleep 0.5
done
[ -n "$pid" ] || { echo "vtsim did not start"; tail "$work/vtsim.out"; exit 1; }
say "PAUSE 0"
say "VIEW 0"
sleep 10 # tiles, clouds and impostors settle

# The main thread is the process's first: its CPU time from /proc, its frames from the probe.
ticks() { awk '{print $14 + $15}' "/proc/$pid/task/$pid/stat"; }
address=$(nm -C "$build/bin/vtsim" | awk '$3 == "VntFlightModule::render()" && !found {print $1; found = 1}')
if [ -n "$address" ] && perf probe -q -x "$build/bin/vtsim" -a "vtframe=0x$address" 2>/dev/null; then
  probe_added=true
  perf stat -x, -e probe_vtsim:vtframe -t "$pid" -o "$work/frames.txt" -- sleep "$seconds" 2>/dev/null &
  counter=$!
fi
before=$(ticks)
perf record -q -F 199 --call-graph dwarf,32768 -t "$pid" -o "$work/perf.data" -- sleep "$seconds" 2>/dev/null
after=$(ticks)
$probe_added && wait "$counter"
say "QUIT"
wait "$runner"

perf report -i "$work/perf.data" --children --sort sym --stdio 2>/dev/null > "$work/report.txt"
# Inclusive shares of the main thread's samples.
share() { awk -v s="$1" '$4 == s && $1 ~ /%$/ && !found { gsub("%", "", $1); print $1; found = 1 }' "$work/report.txt"; }
step=$(share "VntFlightModule::step")
render=$(share "VntFlightModule::render")
impostor=$(share "VntCloud::drawImpostor")
renewal=$(share "VntCloud::renderImpostor")
cpu=$(echo "($after - $before) / $(getconf CLK_TCK)" | bc -l)
printf 'main thread: %.2f s of CPU in %s s\n' "$cpu" "$seconds"
if $probe_added; then
  frames=$(awk -F, '/vtframe/ {print $1}' "$work/frames.txt")
  printf 'frames: %s, main-thread CPU per frame: %.1f ms\n' "$frames" "$(echo "1000 * $cpu / $frames" | bc -l)"
fi
printf 'of the main thread: step %s %%, render %s %%, event loop and the rest %s %%\n' "${step:-0}" \
  "${render:-0}" "$(echo "100 - ${step:-0} - ${render:-0}" | bc)"
printf 'impostor quads %s %%, impostor renewals %s %% of the main thread\n' "${impostor:-0}" "${renewal:-0}"
