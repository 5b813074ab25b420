#!/bin/sh
# Runs window.test.mjs against the built host: a private X display (Xvfb), a
# private D-Bus session and a throw-away HOME, all removed afterwards.
# Usage: window-test.sh HOST-BINARY
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/throwaway-home.sh"
dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  node "$here/window.test.mjs" "$1"
