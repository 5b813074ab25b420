#!/usr/bin/env bash
# Latency of the market data service on loopback: history "max" for a share, one-minute bars
# over five days and quotes for 50 shares (first request, median and 90th percentile of 40).
# Goals at the median: 20 ms, 20 ms and 5 ms.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT="$ROOT/build/bench-market"
mkdir -p "$OUT/src"
# A small project around the market library alone, so the figures do not depend on the rest of
# the service being built.
cat >"$OUT/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(kestrel_market_bench CXX)
set(CMAKE_CXX_STANDARD 20)
add_compile_options(-Wall -Wextra -Werror)
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
add_subdirectory("$ROOT/service/lib/market" market)
CMAKE
if [ ! -f "$OUT/build/build.ninja" ]; then
  cmake -S "$OUT/src" -B "$OUT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$OUT/build" --target kestrel_market_bench >/dev/null
"$OUT/build/market/kestrel_market_bench"
