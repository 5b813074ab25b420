# Sourced by the scripts that run the host: a throw-away HOME with its own XDG folders and a private
# runtime folder in "$tmp", removed when the script ends, so the user's data, keyring and settings
# are never touched and the machine's own configuration (a service address in /etc/xdg) never
# counts; no accessibility bus, settings kept in memory.
#
# Every program started after this carries KESTREL_TEST_RUN="$tmp" in its environment, also those
# that outlive their parent (the host once WebKitWebDriver is gone, WebKit's web and network
# processes, D-Bus activated services). Before "$tmp" is removed, the script waits until none of
# them runs any more: a WebKit process still writing its caches would otherwise make the removal
# fail, or leave files behind, after the test itself has passed.
tmp=$(mktemp -d /tmp/kestrel-run-XXXXXX)
mkdir -p "$tmp/home" "$tmp/data" "$tmp/config" "$tmp/cache" "$tmp/run"
chmod 700 "$tmp/run"
export KESTREL_TEST_RUN="$tmp" HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" \
  XDG_CONFIG_HOME="$tmp/config" XDG_CONFIG_DIRS="$tmp/xdg" XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/run" NO_AT_BRIDGE=1 \
  GSETTINGS_BACKEND=memory GTK_A11Y=none WEBKIT_A11Y_DISABLE=1

# The process ids of the programs this run started that are still running (zombies have no
# environment any more and are not listed). The search runs without the mark itself; the shell's
# own environment as /proc shows it is the one it was started with, which has none.
test_processes() {
  env -u KESTREL_TEST_RUN sh -c 'for f in $(grep -lzxsF "KESTREL_TEST_RUN=$1" /proc/[0-9]*/environ); do
      f=${f#/proc/}; printf "%s " "${f%/environ}"; done' - "$tmp"
}

# Waits up to $1 seconds until no program of this run is left; true when none is.
wait_for_test_processes() {
  deadline=$(($(date +%s) + $1))
  while [ -n "$(test_processes)" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

describe_test_processes() {
  for pid in $(test_processes); do
    printf '  %s %s\n' "$pid" "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
  done
}

# Ends the programs of this run that are still running: first asked, then forced.
end_test_processes() {
  pids=$(test_processes)
  [ -n "$pids" ] || return 0
  kill -TERM $pids 2>/dev/null
  wait_for_test_processes 5 && return 0
  pids=$(test_processes)
  [ -n "$pids" ] && kill -KILL $pids 2>/dev/null
  wait_for_test_processes 5
}

# The outcome of the test is its own: a slow cleanup is reported but does not change it. A script
# with its own exit trap passes the status it ended with.
remove_throwaway_home() {
  status=${1:-$?}
  set +e
  trap - EXIT INT TERM
  if ! wait_for_test_processes 30; then
    echo "cleanup: these programs of the test were still running 30 s after it ended; ending them:" >&2
    describe_test_processes
    end_test_processes || { echo "cleanup: still running:" >&2; describe_test_processes; }
  fi
  rm -rf "$tmp" || echo "cleanup: could not remove $tmp" >&2
  exit "$status"
}

# Interrupted (Ctrl-C, a test timeout): nothing of the run outlives it.
interrupted() {
  set +e
  trap - INT TERM
  end_test_processes
  exit "$1"
}

trap remove_throwaway_home EXIT
trap 'interrupted 130' INT
trap 'interrupted 143' TERM
