#!/bin/sh
# Runs a GL test on Mesa's software renderer, inside a virtual X display when none is set.
export LIBGL_ALWAYS_SOFTWARE=1
# The software rasteriser draws on the test's own thread: the tests run side by side already,
# and LeakSanitizer's stop of every thread at exit fails now and then on a loaded machine
# when each GL test brings a pool of render threads.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
export QT_QPA_PLATFORM=xcb
if [ -z "$DISPLAY" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
fi
exec "$@"
