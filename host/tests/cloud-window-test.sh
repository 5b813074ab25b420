#!/bin/sh
# Runs cloud-window.test.mjs against the built host and service: a private X display (Xvfb), a
# private D-Bus session with a gnome-keyring unlocked by a throw-away password, and a throw-away
# HOME, all removed afterwards. The service listens on its built-in address, 127.0.0.1:47821.
# Usage: cloud-window-test.sh HOST-BINARY SERVICE-BINARY
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d /tmp/kestrel-cloud-window-XXXXXX)
trap 'rm -rf "$tmp"' EXIT INT TERM
mkdir -p "$tmp/home" "$tmp/data" "$tmp/config" "$tmp/cache" "$tmp/run" "$tmp/work"
chmod 700 "$tmp/run"
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" \
  XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/run" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
  GTK_A11Y=none WEBKIT_A11Y_DISABLE=1 KESTREL_TEST_WORK="$tmp/work"

dbus-run-session -- "$here/in-keyring.sh" \
  xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" node "$here/cloud-window.test.mjs" "$1" "$2"
