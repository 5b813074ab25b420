#!/usr/bin/env bash
# PUT then GET /vault with a 19 MB ciphertext (25 MB of JSON), ROUNDS times in a row. Prints the
# time of each upload, download and round trip, their median, best and worst, and the service's
# peak resident memory (the big text should be held once, on upload only).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/service-common.sh"
ROUNDS=${ROUNDS:-10}

token=$(register vault@example.ch "$(printf '%064x' 7)")
python3 - "$WORK/rest.json" <<'PY'
import base64, json, os, sys
fields = {"wrappedKey": 48, "wrapIv": 12, "kdfSalt": 16, "iv": 12, "ciphertext": 19_000_000}
body = {k: base64.b64encode(os.urandom(n)).decode() for k, n in fields.items()}
body["kdfIterations"] = 600000
open(sys.argv[1], "w").write(json.dumps(body, separators=(",", ":"))[1:])
PY
echo "body: $(($(stat -c %s "$WORK/rest.json") / 1000000)) MB of JSON, 19 MB ciphertext"

: >"$WORK/times"
for v in $(seq 0 $((ROUNDS - 1))); do
  printf '{"baseVersion":%d,' "$v" | cat - "$WORK/rest.json" >"$WORK/body.json"
  put=$(curl -s -o "$WORK/put.out" -w '%{http_code} %{time_total}' -X PUT "$BASE/vault" \
    -H "Authorization: Bearer $token" -H 'Content-Type: application/json' --data-binary @"$WORK/body.json")
  get=$(curl -s -o "$WORK/get.out" -w '%{http_code} %{time_total}' "$BASE/vault" -H "Authorization: Bearer $token")
  [ "${put%% *}" = 200 ] && [ "${get%% *}" = 200 ] || { echo "failed: PUT $put GET $get" >&2; exit 1; }
  echo "${put#* } ${get#* }" >>"$WORK/times"
  awk -v v="$v" '{ printf "round %2d: PUT %7.1f ms  GET %7.1f ms\n", v + 1, $1 * 1000, $2 * 1000 }' \
    <<<"${put#* } ${get#* }"
done
python3 - "$WORK/times" <<'PY'
import statistics, sys
rows = [tuple(map(float, l.split())) for l in open(sys.argv[1])]
for name, values in (("PUT /vault", [r[0] for r in rows]), ("GET /vault", [r[1] for r in rows]),
                     ("round trip", [r[0] + r[1] for r in rows])):
    ms = sorted(v * 1000 for v in values)
    print(f"{name:11s} median {statistics.median(ms):7.1f} ms  best {ms[0]:7.1f} ms  worst {ms[-1]:7.1f} ms")
PY
echo "service peak memory: $(awk '/^VmHWM/ { printf "%.0f MB", $2 / 1024 }' "/proc/$SERVICE_PID/status")"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
