#!/bin/sh
# Without a display the host must say why it cannot start, end with a failure
# code and leave no file and no data directory behind. Usage: start-failure-test.sh HOST-BINARY
set -u
tmp=$(mktemp -d /tmp/kestrel-start-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
out=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$tmp" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" \
  XDG_CONFIG_HOME="$tmp/config" XDG_CONFIG_DIRS="$tmp/xdg" "$1" 2>&1)
code=$?
[ "$code" -ne 0 ] || { echo "exit code 0 without a display" >&2; exit 1; }
echo "$out" | grep -q '^Fehler beim Starten von Orlan: ' || { echo "unexpected output: $out" >&2; exit 1; }
[ ! -e "$tmp/data" ] && [ -z "$(find "$tmp" -type f)" ] || { echo "left behind:" >&2; ls -AR "$tmp" >&2; exit 1; }
echo "ok: $out"
