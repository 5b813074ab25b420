#!/bin/sh
# Host benchmarks: start-up to first paint against a minimal WebKitGTK window,
# memory of the host and its WebKit processes, and save_state (14 MB) and
# write_binary_file (5 MB) end to end from the page. Prints its figures.
# Usage: bench/host-bench.sh [CMAKE-BUILD-DIR [all|startup|commands]]
# (default build/native, all). Uses Xvfb, a private D-Bus session and a
# throw-away HOME.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
native="${1:-$root/build/native}"  # the CMake build directory
cmake --build "$native" --target kestrel kestrel_bench_blank_window >/dev/null
. "$root/host/tests/throwaway-home.sh"
dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  node "$root/bench/host-bench.mjs" "$native/host/kestrel" "$native/host/kestrel_bench_blank_window" "${2:-all}"
