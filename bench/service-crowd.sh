#!/usr/bin/env bash
# Many clients on one service: 1000 keep-alive clients polling GET /me every 4 s and 300
# slowloris connections, while new connections each ask once; prints the share of polls
# answered and the new connections' latency beside the goals. CLIENTS, SLOW, DURATION_MS and
# PORT (default 48100) change the crowd.
set -euo pipefail
PORT=${PORT:-48100}
source "$(dirname "${BASH_SOURCE[0]}")/service-common.sh"
TOKEN=$(register crowd@example.ch "$(printf '%064x' 7)")
[ -n "$TOKEN" ] || { echo "sign-in failed" >&2; exit 1; }
PORT=$PORT TOKEN=$TOKEN node "$ROOT/bench/service-crowd.mjs"
echo "service threads at the end: $(ls /proc/$SERVICE_PID/task | wc -l), resident memory: $(awk '/VmRSS/ {print $2, $3}' /proc/$SERVICE_PID/status)"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
