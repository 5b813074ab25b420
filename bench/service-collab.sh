#!/usr/bin/env bash
# Collaboration on loopback: 100 users in 20 team conversations post messages while others poll
# their open conversation, then GET /mandates for an organisation with 500 mandates. Prints each
# figure beside its goal.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/service-common.sh"
DURATION=${DURATION:-10s}

python3 "$ROOT/bench/service-collab-setup.py" "$BASE" "$WORK/data/outbox" "$WORK"

cat >"$WORK/post.lua" <<'LUA'
local pairs_ = {}
for line in io.lines(os.getenv("PAIRS")) do
  local token, conv = line:match("(%S+) (%S+)")
  pairs_[#pairs_ + 1] = { token = token, conv = conv }
end
local n = 0
local body = '{"keyVersion":1,"ciphertext":"' .. string.rep("QUJD", 40) .. '","iv":"AAAAAAAAAAAAAAAA"}'
request = function()
  n = n + 1
  local p = pairs_[(n % #pairs_) + 1]
  return wrk.format("POST", "/chat/conversations/" .. p.conv .. "/messages",
    { ["Authorization"] = "Bearer " .. p.token, ["Content-Type"] = "application/json" }, body)
end
done = function(summary, latency, requests)
  io.write(string.format("messages: %.0f per second (goal at least 2000), %d errors, non-2xx %d\n",
    summary.requests / (summary.duration / 1e6),
    summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout,
    summary.errors.status))
end
LUA

# Each polling connection follows one member's conversation, asking for what came after the last
# message it received, as the open chat does every few seconds.
cat >"$WORK/poll.lua" <<'LUA'
local pairs_ = {}
for line in io.lines(os.getenv("PAIRS")) do
  local token, conv = line:match("(%S+) (%S+)")
  pairs_[#pairs_ + 1] = { token = token, conv = conv, after = 0 }
end
local n = 0
local current
request = function()
  n = n + 1
  current = pairs_[(n % #pairs_) + 1]
  return wrk.format("GET", "/chat/conversations/" .. current.conv .. "/messages?after=" ..
    current.after .. "&limit=200", { ["Authorization"] = "Bearer " .. current.token })
end
response = function(status, headers, body)
  local last
  for id in body:gmatch('"id":(%d+)') do last = id end
  if last and current then current.after = tonumber(last) end
end
done = function(summary, latency, requests)
  io.write(string.format("poll latency: p50 %.2f ms, p99 %.2f ms (goal p99 under 20 ms), %.0f polls/s, non-2xx %d\n",
    latency:percentile(50) / 1000, latency:percentile(99) / 1000,
    summary.requests / (summary.duration / 1e6), summary.errors.status))
end
LUA

cat >"$WORK/mandates.lua" <<'LUA'
local token = io.lines(os.getenv("MANDATE_TOKEN"))()
request = function()
  return wrk.format("GET", "/mandates", { ["Authorization"] = "Bearer " .. token })
end
done = function(summary, latency, requests)
  io.write(string.format("GET /mandates with 500 mandates: median %.2f ms (goal under 10 ms), p99 %.2f ms, non-2xx %d\n",
    latency:percentile(50) / 1000, latency:percentile(99) / 1000, summary.errors.status))
end
LUA

export PAIRS="$WORK/pairs" MANDATE_TOKEN="$WORK/mandate-token"
# Posting and polling at once: 50 connections post, 50 poll.
wrk -t1 -c50 -d"$DURATION" -s "$WORK/post.lua" "$BASE" | grep '^messages' &
POSTER=$!
wrk -t1 -c50 -d"$DURATION" -s "$WORK/poll.lua" "$BASE" | grep '^poll'
wait $POSTER
wrk -t1 -c1 -d5s -s "$WORK/mandates.lua" "$BASE" | grep '^GET'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
