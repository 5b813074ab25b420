#!/bin/sh
# Runs a test binary against a real Secret Service: a private D-Bus session
# with a gnome-keyring whose login keyring is created and unlocked with a
# throw-away password, in a throw-away HOME so the user's keyring is never touched.
# Then runs the binary's no-service cases on a session bus without any Secret
# Service. Usage: with-keyring.sh TEST-BINARY
set -eu
binary=$1
. "$(dirname "$0")/throwaway-home.sh"

dbus-run-session -- "$(dirname "$0")/in-keyring.sh" "$binary" --gtest_filter=-WithoutSecretService.*

# A session bus that knows no services at all, so nothing can be activated.
cat >"$tmp/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$tmp/run</listen>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
rm -rf "$tmp/home" && mkdir "$tmp/home"
rm -rf "$tmp/data"/* "$tmp/config"/* "$tmp/cache"/*
KESTREL_EXPECT_NO_SECRET_SERVICE="$tmp" dbus-run-session --config-file="$tmp/bus.conf" -- \
  "$binary" --gtest_filter=WithoutSecretService.*
