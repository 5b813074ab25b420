#!/usr/bin/env bash
# GET /me with 100 concurrent connections, each signed in with its own session (10 accounts,
# 10 sessions each). Prints wrk's requests per second and latency percentiles.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/service-common.sh"
DURATION=${DURATION:-10s}

: >"$WORK/tokens"
# Accounts sign in side by side (each sign-in costs one slow hash of the login key).
for a in $(seq 10); do
  (
    key=$(printf '%064x' "$a")
    register "bench$a@example.ch" "$key" >"$WORK/tokens.$a"
    for _ in $(seq 9); do login "bench$a@example.ch" "$key" >>"$WORK/tokens.$a"; done
  ) &
done
wait $(jobs -p | grep -v "^$SERVICE_PID$") 2>/dev/null || true
cat "$WORK"/tokens.* >"$WORK/tokens"
echo "sessions: $(sort -u "$WORK/tokens" | wc -l)"

cat >"$WORK/me.lua" <<'LUA'
local tokens = {}
for line in io.lines(os.getenv("TOKENS")) do tokens[#tokens + 1] = line end
local n = 0
request = function()
  n = n + 1
  return wrk.format("GET", "/me", { ["Authorization"] = "Bearer " .. tokens[(n % #tokens) + 1] })
end
done = function(summary, latency, requests)
  io.write(string.format("GET /me: %.0f requests/s, %d errors (non-2xx %d)\n",
    summary.requests / (summary.duration / 1e6),
    summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout,
    summary.errors.status))
  for _, p in ipairs({ 50, 90, 99, 99.9 }) do
    io.write(string.format("  p%-5s %.2f ms\n", p, latency:percentile(p) / 1000))
  end
end
LUA
TOKENS="$WORK/tokens" wrk -t2 -c100 -d"$DURATION" -s "$WORK/me.lua" "$BASE" | sed -n '/^GET \/me/,$p'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
