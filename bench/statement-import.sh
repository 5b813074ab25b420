#!/usr/bin/env bash
# Times a 20,000-entry statement import: camt read and matched in Chromium, CSV read and matched,
# and the confirmation into the store in Node.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build/bench
# Bundled by the interface's own build, which understands its module globs.
npx vite build --ssr "$PWD/bench/statement-import.ts" --outDir "$PWD/build/bench/statement-import" --emptyOutDir --logLevel error >/dev/null
node build/bench/statement-import/statement-import.js
npx rolldown bench/statement-import-page.ts --platform browser --format iife --file build/bench/statement-import-page.js --log-level silent >/dev/null
node bench/statement-import.mjs build/bench/statement-import-page.js
