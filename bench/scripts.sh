#!/usr/bin/env bash
# Bundles the script language and backtester benchmark for Node and runs it; prints the timings.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
npx rolldown bench/scripts.ts --platform node --format esm --file "$out/bench.mjs" --log-level silent >/dev/null
node "$out/bench.mjs"
