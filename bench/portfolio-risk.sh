#!/usr/bin/env bash
# Times the portfolio risk analysis and the PDF report on a 300-position book (no browser needed).
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build/bench
# Bundled by the interface's own build, which understands its module globs.
npx vite build --ssr "$PWD/bench/portfolio-risk.ts" --outDir "$PWD/build/bench/portfolio-risk" --emptyOutDir --logLevel error >/dev/null
node build/bench/portfolio-risk/portfolio-risk.js
