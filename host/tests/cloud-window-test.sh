#!/bin/sh
# Runs cloud-window.test.mjs against the built host and service: a private X display (Xvfb), a
# private D-Bus session with a gnome-keyring unlocked by a throw-away password, and a throw-away
# HOME, all removed afterwards. The service listens on its built-in address, 127.0.0.1:47821.
# Usage: cloud-window-test.sh HOST-BINARY SERVICE-BINARY
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/throwaway-home.sh"
mkdir "$tmp/work"
export KESTREL_TEST_WORK="$tmp/work"

dbus-run-session -- "$here/in-keyring.sh" \
  xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" node "$here/cloud-window.test.mjs" "$1" "$2"
