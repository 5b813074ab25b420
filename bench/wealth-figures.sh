#!/usr/bin/env bash
# Times the wealth page's figures on a 100,000-booking household with 100 positions (no browser).
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build/bench
# Bundled by the interface's own build, which understands its module globs.
npx vite build --ssr "$PWD/bench/wealth-figures.ts" --outDir "$PWD/build/bench/wealth-figures" --emptyOutDir --logLevel error >/dev/null
node build/bench/wealth-figures/wealth-figures.js
