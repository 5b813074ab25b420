#!/bin/sh
# Start-up of the real host window to an interactive start page with the sample document stored.
#   ./kestrel build && bench/shell-host-start.sh      (RUNS=n for more runs)
# Runs on a private X display and D-Bus session with a throw-away HOME, like the window journeys.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d /tmp/kestrel-shell-bench-XXXXXX)
trap 'rm -rf "$tmp"' EXIT INT TERM
mkdir -p "$tmp/home" "$tmp/data" "$tmp/config" "$tmp/cache" "$tmp/run"
chmod 700 "$tmp/run"
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" \
  XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/run" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
  GTK_A11Y=none WEBKIT_A11Y_DISABLE=1
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  node "$root/bench/shell-host-start.mjs" "$root/build/native/host/kestrel" 2>/dev/null
