#!/usr/bin/env bash
# Times the private start page in headless Chromium on a 100,000-booking household.
# Uses the built interface (./kestrel build) and serves it on KESTREL_PREVIEW_PORT (default 47820).
set -euo pipefail
cd "$(dirname "$0")/.."
PORT=${KESTREL_PREVIEW_PORT:-47820}
[ -f build/ui/index.html ] || npx vite build --logLevel warn
mkdir -p build/bench
# Bundled by the interface's own build, which understands its module globs.
npx vite build --ssr "$PWD/bench/wealth-start.ts" --outDir "$PWD/build/bench/wealth-start" --emptyOutDir --logLevel error >/dev/null
# Started without npx so that the process id is the server's own and the trap ends it.
KESTREL_PREVIEW_PORT=$PORT node_modules/.bin/vite preview --strictPort --logLevel warn &
PREVIEW=$!
trap 'kill $PREVIEW 2>/dev/null || true' EXIT
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$PORT/" && break; sleep 0.1; done
KESTREL_PREVIEW_PORT=$PORT node build/bench/wealth-start/wealth-start.js
