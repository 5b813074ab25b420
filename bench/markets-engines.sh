#!/usr/bin/env bash
# Bundles the market pages' engine benchmark for Node and runs it; prints the timings beside their goals.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Bundled by the interface's own build, which understands its module globs.
npx vite build --ssr "$PWD/bench/markets-engines.ts" --outDir "$out" --logLevel error >/dev/null
node "$out/markets-engines.js"
