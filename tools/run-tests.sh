#!/usr/bin/env bash
# Runs every test of a build folder (default: build) inside one virtual X display with
# Mesa's software renderer. Extra arguments go to ctest (for example -L engine); --repeat N
# runs each chosen test up to N times, stopping at its first failure.
set -euo pipefail
build=${1:-build}
shift || true
repo=$(cd "$(dirname "$0")/.." && pwd)
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --repeat) args+=(--repeat "until-fail:${2:?--repeat needs a count}"); shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
set -- ${args[@]+"${args[@]}"}
# Sanitizer builds: leaks inside the system's GL and font libraries are theirs, not ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$repo/.ci/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LIBGL_ALWAYS_SOFTWARE=1
# The software rasteriser draws on the test's own thread: the tests run side by side already.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
export QT_QPA_PLATFORM=xcb
# Each test runs in a home of its own (tests/run-isolated.sh); nothing may touch the real
# user folder, and the run fails when it changed.
export VT_LAN_SCAN_TARGET=${VT_LAN_SCAN_TARGET:-127.0.0.1:9}
user_folder=${XDG_DATA_HOME:-$HOME/.local/share}/Ventora
fingerprint() { { find "$user_folder" -printf '%P %s %T@\n' 2>/dev/null || true; } | sort | md5sum; }
before=$(fingerprint)
# Two more tests than cores: some spend seconds waiting on a program or a timer.
jobs=$(( $(nproc) + 2 ))
rc=0
# -noreset: the server otherwise resets whenever its last client leaves, and a test that
# connects during the reset fails to open the display.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 "$@" || rc=$?
if [ "$(fingerprint)" != "$before" ]; then
  echo "run-tests.sh: the real user folder $user_folder changed during the tests" >&2
  rc=1
fi
exit "$rc"
