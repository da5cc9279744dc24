#!/usr/bin/env bash
# Runs every test of a build folder (default: build) inside one virtual X display with
# Mesa's software renderer. Extra arguments go to ctest (for example -L engine).
set -euo pipefail
build=${1:-build}
shift || true
export LIBGL_ALWAYS_SOFTWARE=1
export QT_QPA_PLATFORM=xcb
jobs=$(nproc)
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
