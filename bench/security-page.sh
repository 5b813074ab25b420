#!/usr/bin/env bash
# Times the security page in headless Chromium against a fresh service on loopback: from the
# click on "Titelseite" of the charts page until the page with its chart is painted, with the
# market data already in the client's cache. Uses the built interface (its service address must
# be this service's: VITE_KESTREL_SERVICE_URL=http://127.0.0.1:$KESTREL_SERVICE_PORT).
set -euo pipefail
PORT=${KESTREL_SERVICE_PORT:-47821}
source "$(dirname "${BASH_SOURCE[0]}")/service-common.sh"
cd "$ROOT"
PREVIEW_PORT=${KESTREL_PREVIEW_PORT:-47820}
[ -f build/ui/index.html ] || npx vite build --logLevel warn
mkdir -p build/bench
npx vite build --ssr "$PWD/bench/security-page.ts" --outDir "$PWD/build/bench/security-page" --emptyOutDir --logLevel error >/dev/null
TOKEN=$(register "bench-security@example.ch" "$(printf '%064x' 7)")
USER_JSON=$(curl -s "$BASE/me" -H "Authorization: Bearer $TOKEN")
# Started without npx so that the process id is the server's own and the trap ends it.
KESTREL_PREVIEW_PORT=$PREVIEW_PORT node_modules/.bin/vite preview --strictPort --logLevel warn &
PREVIEW=$!
trap 'kill $PREVIEW 2>/dev/null || true; kill $SERVICE_PID 2>/dev/null; wait $SERVICE_PID 2>/dev/null; rm -rf "$WORK"' EXIT
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$PREVIEW_PORT/" && break; sleep 0.1; done
echo "load: $(uptime)"
TOKEN=$TOKEN USER_JSON=$USER_JSON KESTREL_PREVIEW_PORT=$PREVIEW_PORT node build/bench/security-page/security-page.js
