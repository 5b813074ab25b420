#!/bin/sh
# Host benchmarks: start-up to first paint against a minimal WebKitGTK window,
# memory of the host and its WebKit processes, and the save of a 14 MB document and
# write_binary_file (5 MB) end to end from the page (host-bench.mjs); or, as
# `memory`, the memory after visiting every page of both editions and over a
# session of MINUTES (default 30) in two languages (host-memory.mjs).
# Prints its figures beside their goals.
# Usage: bench/host-bench.sh [CMAKE-BUILD-DIR [all|startup|commands|memory [MINUTES]]]
# (default build/native, all). Uses Xvfb, a private D-Bus session and a
# throw-away HOME.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
native="${1:-$root/build/native}"  # the CMake build directory
part="${2:-all}"
script=host-bench.mjs
[ "$part" = memory ] && script=host-memory.mjs
cmake --build "$native" --target kestrel kestrel_bench_blank_window >/dev/null
. "$root/host/tests/throwaway-home.sh"
dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  node "$root/bench/$script" "$native/host/kestrel" "$native/host/kestrel_bench_blank_window" "$part" "${3:-30}"
