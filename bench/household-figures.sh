#!/usr/bin/env bash
# Times the household's engines on a 100,000-booking household (no browser needed).
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build/bench
# Bundled by the interface's own build, which understands its module globs.
npx vite build --ssr "$PWD/bench/household-figures.ts" --outDir "$PWD/build/bench/household-figures" --emptyOutDir --logLevel error >/dev/null
node build/bench/household-figures/household-figures.js
