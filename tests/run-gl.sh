#!/usr/bin/env bash
# Runs a GL test on Mesa's software renderer, inside a virtual X display when none is set
# (or, with VT_OWN_DISPLAY set, in one of its own).
export LIBGL_ALWAYS_SOFTWARE=1
# The software rasteriser draws on the test's own thread: the tests run side by side already.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
export QT_QPA_PLATFORM=xcb
if [ -n "${VT_OWN_DISPLAY:-}" ]; then
  # A server of the test's own; it picks a free display number itself, so servers started
  # at the same moment never collide.
  ready=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$ready" 2>/dev/null &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null' EXIT
  for _ in $(seq 600); do
    [ -s "$ready" ] || ! kill -0 "$xvfb" 2>/dev/null && break
    sleep 0.05
  done
  display=$(head -n 1 "$ready")
  rm -f "$ready"
  [ -n "$display" ] || { echo "run-gl.sh: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$display
  unset VT_OWN_DISPLAY
  "$0" "$@"
  exit $?
fi
if [ -z "$DISPLAY" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi
# LeakSanitizer's own thread tracer now and then crashes at exit while the display
# connection's threads wind down, after every test has passed (more often on a busy
# machine). That crash, and only that, earns the test another run, twice at most; any
# failure of the test itself stands.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for attempt in 1 2 3; do
  "$@" 2>&1 | tee "$out"
  rc=${PIPESTATUS[0]}
  if [ "$rc" = 0 ] || [ "$attempt" = 3 ] ||
     ! grep -q "LeakSanitizer has encountered a fatal error" "$out" ||
     grep -qE "^\[  FAILED  \]|ERROR: (AddressSanitizer|LeakSanitizer: detected)|runtime error:" "$out"; then
    break
  fi
  echo "run-gl.sh: LeakSanitizer's tracer crashed after the test; running it once more"
done
exit "$rc"
