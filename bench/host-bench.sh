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
tmp=$(mktemp -d /tmp/kestrel-bench-XXXXXX)
trap 'rm -rf "$tmp"' EXIT INT TERM
mkdir -p "$tmp/home" "$tmp/data" "$tmp/config" "$tmp/cache" "$tmp/run"
chmod 700 "$tmp/run"
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" \
  XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/run" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
  GTK_A11Y=none WEBKIT_A11Y_DISABLE=1
dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  node "$root/bench/host-bench.mjs" "$native/host/kestrel" "$native/host/kestrel_bench_blank_window" "${2:-all}"
