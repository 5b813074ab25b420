#!/bin/sh
# Runs notification-window.test.mjs against the built host: a private X display (Xvfb), a
# private D-Bus session where the test's stand-in owns the notification service, and a
# throw-away HOME, all removed afterwards.
# Usage: notification-window-test.sh HOST-BINARY
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/throwaway-home.sh"
dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  node "$here/notification-window.test.mjs" "$1"
