#!/bin/sh
# Runs service-window.test.mjs against the built host and service: a private X display (Xvfb), a
# private D-Bus session and a throw-away HOME, all removed afterwards. For the https checks a test
# certificate authority joins the system trust store, in a private mount namespace of this test
# only (the bundle is bound over the system's one there); where the system allows no such
# namespace the https checks are skipped and say so.
# Usage: service-window-test.sh HOST-BINARY SERVICE-BINARY
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/throwaway-home.sh"
mkdir "$tmp/work" "$tmp/tls"
export KESTREL_TEST_WORK="$tmp/work"
set -- dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  node "$here/service-window.test.mjs" "$1" "$2"

bundle=/etc/ssl/certs/ca-certificates.crt
if [ -f "$bundle" ] && unshare --user --map-root-user --mount true 2>/dev/null; then
  t="$tmp/tls"
  quiet() { "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }; }
  ec="-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
  quiet openssl req -x509 $ec -days 2 -subj "/CN=Kestrel test authority" -keyout "$t/ca.key" \
    -out "$t/ca.pem" -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign"
  quiet openssl req $ec -subj "/CN=127.0.0.1" -keyout "$t/service.key" -out "$t/service.csr"
  printf 'subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n' >"$t/service.ext"
  quiet openssl x509 -req -in "$t/service.csr" -CA "$t/ca.pem" -CAkey "$t/ca.key" -CAcreateserial \
    -days 2 -extfile "$t/service.ext" -out "$t/service.pem"
  quiet openssl req -x509 $ec -days 2 -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1" \
    -keyout "$t/untrusted.key" -out "$t/untrusted.pem"
  cat "$bundle" "$t/ca.pem" >"$t/bundle.pem"
  export KESTREL_TEST_TLS="{\"cert\":\"$t/service.pem\",\"key\":\"$t/service.key\",\"untrustedCert\":\"$t/untrusted.pem\",\"untrustedKey\":\"$t/untrusted.key\"}"
  # shellcheck disable=SC2016
  unshare --user --map-root-user --mount sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' - \
    "$t/bundle.pem" "$bundle" "$@"
else
  "$@"
fi
