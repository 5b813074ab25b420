#!/bin/sh
# Start-up of the real host window to an interactive start page with the sample document stored.
#   ./kestrel build && bench/shell-host-start.sh      (RUNS=n for more runs)
# Runs on a private X display and D-Bus session with a throw-away HOME, like the window journeys.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/host/tests/throwaway-home.sh"
dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  node "$root/bench/shell-host-start.mjs" "$root/build/native/host/kestrel" 2>/dev/null
