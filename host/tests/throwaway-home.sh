# Sourced by the scripts that run the host: a throw-away HOME with its own XDG folders and a private
# runtime folder in "$tmp", removed when the script ends, so the user's data, keyring and settings
# are never touched and the machine's own configuration (a service address in /etc/xdg) never
# counts; no accessibility bus, settings kept in memory.
tmp=$(mktemp -d /tmp/kestrel-run-XXXXXX)
trap 'rm -rf "$tmp"' EXIT INT TERM
mkdir -p "$tmp/home" "$tmp/data" "$tmp/config" "$tmp/cache" "$tmp/run"
chmod 700 "$tmp/run"
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" XDG_CONFIG_DIRS="$tmp/xdg" \
  XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/run" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
  GTK_A11Y=none WEBKIT_A11Y_DISABLE=1
