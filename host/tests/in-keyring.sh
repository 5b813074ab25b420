#!/bin/sh
# Runs a command with a gnome-keyring on the current D-Bus session, its login keyring created and
# unlocked with a throw-away password; the keyring ends with the command.
# Usage (inside dbus-run-session): in-keyring.sh COMMAND [ARGUMENT ...]
set -eu
printf "kestrel-test" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring=$!
trap 'kill $keyring 2>/dev/null; wait $keyring 2>/dev/null' EXIT
i=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; do
  i=$((i + 1)); [ $i -lt 100 ] || { echo "gnome-keyring did not start" >&2; exit 1; }
  sleep 0.1
done
"$@"
