#!/bin/sh
# Runs window.test.mjs against the built host: a private X display (Xvfb), a
# private D-Bus session and a throw-away HOME, all removed afterwards.
# Usage: window-test.sh HOST-BINARY
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d /tmp/kestrel-window-XXXXXX)
trap 'rm -rf "$tmp"' EXIT INT TERM
mkdir -p "$tmp/home" "$tmp/data" "$tmp/config" "$tmp/cache" "$tmp/run"
chmod 700 "$tmp/run"
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" \
  XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/run" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
  GTK_A11Y=none WEBKIT_A11Y_DISABLE=1
dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  node "$here/window.test.mjs" "$1"
