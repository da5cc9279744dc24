#!/usr/bin/env bash
# Runs one test with a home of its own: a fresh HOME and XDG folders below the build's
# tests folder, removed afterwards, so no test reads or writes the real user's files.
# The launcher's network scan goes to a loopback port unless the run chose another.
set -u
homes=${VT_TEST_HOMES:-$PWD/homes}
mkdir -p "$homes"
home=$(mktemp -d "$homes/home-XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime"
chmod 700 "$home/runtime"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/runtime
export VT_LAN_SCAN_TARGET=${VT_LAN_SCAN_TARGET:-127.0.0.1:9}
"$@"
