#!/usr/bin/env bash
# Times the household's engines on a 100,000-booking household (no browser needed).
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build/bench
npx rolldown bench/household-figures.ts --platform node --format esm --file build/bench/household-figures.mjs --log-level warn >/dev/null
node build/bench/household-figures.mjs
