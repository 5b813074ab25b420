#!/usr/bin/env bash
# Times the market pages in headless Chromium against a fresh service on loopback. Uses the built
# interface (built against VITE_KESTREL_SERVICE_URL) and the ports KESTREL_PREVIEW_PORT and
# KESTREL_SERVICE_PORT (defaults 47820 and 47821).
set -euo pipefail
cd "$(dirname "$0")/.."
export KESTREL_PREVIEW_PORT=${KESTREL_PREVIEW_PORT:-47820} KESTREL_SERVICE_PORT=${KESTREL_SERVICE_PORT:-47821}
[ -f build/ui/index.html ] || npx vite build --logLevel warn
DATA=build/e2e/service
rm -rf "$DATA" && mkdir -p "$DATA"
out="$PWD/build/bench/markets-pages"
build/native/service/kestrel-service --listen "127.0.0.1:$KESTREL_SERVICE_PORT" --data-dir "$DATA" >/dev/null 2>&1 &
SERVICE=$!
# Started without npx so that the process id is the server's own and the trap ends it.
node_modules/.bin/vite preview --strictPort --logLevel warn &
PREVIEW=$!
trap 'kill $PREVIEW $SERVICE 2>/dev/null || true' EXIT
# Bundled beside the project so that the bundle finds the installed packages.
npx vite build --ssr "$PWD/bench/markets-pages.ts" --outDir "$out" --emptyOutDir --logLevel error >/dev/null
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$KESTREL_PREVIEW_PORT/" && curl -s -o /dev/null "http://127.0.0.1:$KESTREL_SERVICE_PORT/" && break; sleep 0.1; done
node "$out/markets-pages.js"
