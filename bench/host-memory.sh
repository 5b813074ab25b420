#!/bin/sh
# Memory of the host and its WebKit processes (PSS) beside the minimal WebKitGTK window's: with the
# interface loaded, after visiting every page of both editions once, and over a session that visits
# every page again and again, switching between German and English, for MINUTES (default 30; 0
# skips it). The window is not signed in, so the business pages show no market data and no service
# is needed. Prints its figures beside their goals.
# Usage: bench/host-memory.sh [CMAKE-BUILD-DIR [MINUTES]]   (default build/native, 30).
# Uses Xvfb, a private D-Bus session and a throw-away HOME.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
native="${1:-$root/build/native}"  # the CMake build directory
cmake --build "$native" --target kestrel kestrel_bench_blank_window >/dev/null
. "$root/host/tests/throwaway-home.sh"
dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  node "$root/bench/host-memory.mjs" "$native/host/kestrel" "$native/host/kestrel_bench_blank_window" "${2:-30}"
