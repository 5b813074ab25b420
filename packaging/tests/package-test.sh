#!/usr/bin/env bash
# Builds both Debian packages from the native build, checks them with lintian and dpkg-deb,
# unpacks them into a throw-away directory, runs the unpacked service with the shipped
# configuration (paths and port moved into that directory) and the unpacked desktop host
# against it under Xvfb.
# Usage: package-test.sh NATIVE_BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
native=$(cd "$1" && pwd)
. "$here/../../host/tests/throwaway-home.sh"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
step() { printf '\n== %s\n' "$*"; }

step "building the packages"
mapfile -t debs < <("$here/../build-packages.sh" "$native" "$tmp/out")
desktop_deb=${debs[0]} service_deb=${debs[1]}
[[ $desktop_deb == */kestrel_*_amd64.deb && $service_deb == */kestrel-service_*_amd64.deb ]] ||
  { echo "unexpected package names: ${debs[*]}" >&2; exit 1; }

step "lintian"
# Errors fail the test; warnings and infos are shown for the record.
lintian --fail-on error $([ "$(id -u)" != 0 ] || echo --allow-root) "$desktop_deb" "$service_deb" ||
  fail "lintian reports errors"

step "control fields"
depends_of() { dpkg-deb --field "$1" Depends; }
check_depends() { # deb wanted-package...
  local deb=$1 depends
  shift
  depends=$(depends_of "$deb")
  echo "$(basename "$deb"): $depends"
  for want in "$@"; do
    grep -Eq "(^|, )$want( |,|$)" <<<"$depends" || fail "$(basename "$deb") does not depend on $want"
  done
  # Nothing from the build: no development, sanitizer or test packages.
  if grep -Eq -- '-dev\b|libasan|libubsan|libgtest|libgmock' <<<"$depends"; then
    fail "$(basename "$deb") depends on build packages"
  fi
}
check_depends "$desktop_deb" libc6 libgtk-3-0 libwebkit2gtk-4.1-0 libsecret-1-0 libglib2.0-0 ca-certificates
check_depends "$service_deb" libc6 libssl3 libsqlite3-0 'libicu[0-9]+' 'libcpp-httplib[0-9.]+' adduser
[ "$(dpkg-deb --field "$service_deb" Package)" = kestrel-service ] || fail "service package name"
dpkg-deb --ctrl-tarfile "$service_deb" | tar -xO ./conffiles | grep -qx /etc/kestrel-service/kestrel-service.conf ||
  fail "the configuration file is not a conffile"

step "contents"
check_contents() { # deb path...
  local deb=$1 listing
  shift
  listing=$(dpkg-deb --contents "$deb")
  for path in "$@"; do
    grep -q " \./${path#/}\$" <<<"$listing" || fail "$(basename "$deb") lacks $path"
  done
  # Every file belongs to root.
  awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' <<<"$listing" ||
    fail "$(basename "$deb") has files not owned by root"
}
icons=()
for size in 16 22 24 32 48 64 128 256 512; do
  icons+=("/usr/share/icons/hicolor/${size}x${size}/apps/ch.kestrel.desktop.png")
done
check_contents "$desktop_deb" /usr/bin/kestrel /usr/share/applications/ch.kestrel.desktop.desktop \
  /usr/share/metainfo/ch.kestrel.desktop.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/ch.kestrel.desktop.svg "${icons[@]}" \
  /usr/share/man/man1/kestrel.1.gz /usr/share/doc/kestrel/copyright \
  /usr/share/doc/kestrel/changelog.Debian.gz
check_contents "$service_deb" /usr/sbin/kestrel-service /etc/kestrel-service/kestrel-service.conf \
  /lib/systemd/system/kestrel-service.service /usr/share/man/man8/kestrel-service.8.gz \
  /usr/share/doc/kestrel-service/copyright /usr/share/doc/kestrel-service/changelog.Debian.gz

step "unpacking"
root="$tmp/root"
dpkg-deb -x "$desktop_deb" "$root"
dpkg-deb -x "$service_deb" "$root"
for bin in "$root/usr/bin/kestrel" "$root/usr/sbin/kestrel-service"; do
  if readelf -S "$bin" | grep -q '\.debug_info\|\.symtab'; then fail "$bin is not stripped"; fi
done
appstreamcli validate --no-net "$root/usr/share/metainfo/ch.kestrel.desktop.metainfo.xml" ||
  fail "AppStream metadata"
desktop_file="$root/usr/share/applications/ch.kestrel.desktop.desktop"
desktop-file-validate "$desktop_file" || fail "desktop entry"
for icon in "${icons[@]}"; do
  size=${icon#/usr/share/icons/hicolor/}
  size=${size%%x*}
  [ "$(identify -format '%wx%h' "$root$icon")" = "${size}x${size}" ] || fail "$icon is not ${size}x${size}"
done
for page in "$root/usr/share/man/man1/kestrel.1.gz" "$root/usr/share/man/man8/kestrel-service.8.gz"; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man $page"
  [ -z "$warnings" ] || fail "man $page: $warnings"
done

# The unit's settings as systemd reads them; the binary is not installed where the unit expects it.
unit_problems=$(systemd-analyze verify --man=no "$root/lib/systemd/system/kestrel-service.service" 2>&1 |
  grep -v 'Command /usr/sbin/kestrel-service is not executable' || true)
[ -z "$unit_problems" ] || fail "systemd unit: $unit_problems"

step "the unpacked service with the shipped configuration"
shipped="$root/etc/kestrel-service/kestrel-service.conf"
conf="$tmp/kestrel-service.conf"
sed -e "s|^listen = .*|listen = 127.0.0.1:0|" -e "s|^data-dir = .*|data-dir = $tmp/service|" \
  -e "s|^outbox = .*|outbox = $tmp/outbox|" "$shipped" >"$conf"
changed=$( (diff "$shipped" "$conf" || true) | grep -c '^>')
[ "$changed" = 3 ] || fail "the shipped configuration does not set listen, data-dir and outbox"
service_pids=()
trap 'ended=$?; kill "${service_pids[@]}" 2>/dev/null || true; remove_throwaway_home "$ended"' EXIT
start_service() { # config log scheme: sets $port (not in a subshell, so the trap knows the process)
  "$root/usr/sbin/kestrel-service" --config "$1" >"$2" 2>&1 &
  service_pids+=($!)
  port=
  for _ in $(seq 100); do
    port=$(sed -n "s|.*listening on $3://127\.0\.0\.1:\([0-9]*\),.*|\1|p" "$2")
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { cat "$2" >&2; echo "the unpacked service did not start" >&2; exit 1; }
}
start_service "$conf" "$tmp/service.log" http
service_url="http://127.0.0.1:$port"
answer=$(curl -s -w ' %{http_code}' "$service_url/me")
echo "GET /me: $answer"
[ "$answer" = '{"error":"Sitzung abgelaufen. Bitte neu anmelden."} 401' ] || fail "GET /me answered $answer"
[ -d "$tmp/service" ] && [ -d "$tmp/outbox" ] || fail "data directory or outbox not created"

# The shipped configuration's TLS lines, uncommented and pointed at a fresh certificate.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=127.0.0.1 \
  -keyout "$tmp/privkey.pem" -out "$tmp/fullchain.pem" 2>/dev/null
sed -e "s|^#tls-cert = .*|tls-cert = $tmp/fullchain.pem|" -e "s|^#tls-key = .*|tls-key = $tmp/privkey.pem|" \
  -e "s|^data-dir = .*|data-dir = $tmp/service-tls|" "$conf" >"$tmp/tls.conf"
start_service "$tmp/tls.conf" "$tmp/service-tls.log" https
answer=$(curl -s --cacert "$tmp/fullchain.pem" -w ' %{http_code}' "https://127.0.0.1:$port/me")
port=${service_url##*:}
echo "GET /me over https: $answer"
[ "$answer" = '{"error":"Sitzung abgelaufen. Bitte neu anmelden."} 401' ] || fail "GET /me over https answered $answer"

step "the unpacked desktop host"
host="$root/usr/bin/kestrel"
if ! "$host" --help | grep -q -- '--service-url'; then
  echo "SKIPPED: this host has no --service-url option yet"
else
  # A plain http address other than loopback is refused, from the command line, the user's and
  # the system's configuration file alike, before any window opens.
  for how in option user system; do
    rm -rf "$XDG_CONFIG_HOME/kestrel" "$XDG_CONFIG_DIRS/kestrel"
    args=()
    case $how in
      option) args=(--service-url http://192.0.2.10:47821) ;;
      user) conf_dir=$XDG_CONFIG_HOME/kestrel ;;
      system) conf_dir=$XDG_CONFIG_DIRS/kestrel ;;
    esac
    if [ $how != option ]; then
      mkdir -p "$conf_dir"
      echo "service-url = http://192.0.2.10:47821" >"$conf_dir/kestrel.conf"
    fi
    status=0
    # Without a display, so the refusal's message box cannot hold the test.
    env -u DISPLAY -u WAYLAND_DISPLAY "$host" "${args[@]}" >"$tmp/refused.out" 2>"$tmp/refused.err" \
      </dev/null || status=$?
    echo "non-loopback http by $how: status $status, $(cat "$tmp/refused.err")"
    [ $status = 2 ] || fail "a non-loopback http address by $how gave status $status"
    grep -q 'http://192.0.2.10:47821' "$tmp/refused.err" ||
      fail "the message for a non-loopback http address by $how does not name it"
  done
  rm -rf "$XDG_CONFIG_DIRS/kestrel"
  mkdir -p "$XDG_CONFIG_HOME/kestrel"
  echo "service-url = $service_url" >"$XDG_CONFIG_HOME/kestrel/kestrel.conf"
  wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop_file")
  dbus-run-session -- xvfb-run -a -s "-screen 0 1400x900x24 -nolisten tcp" \
    node "$here/installed-window.test.mjs" "$host" "$service_url" "$wm_class" ||
    fail "the unpacked host against the unpacked service"
fi

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "packages checked"
