# Shared by the service benchmarks: start kestrel-service on a loopback port with a fresh data
# directory and sign accounts in with codes read from its outbox.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BIN=${SERVICE_BIN:-"$ROOT/build/native/service/kestrel-service"}
[ -x "$BIN" ] || { echo "build first: ./kestrel build" >&2; exit 1; }
WORK=$(mktemp -d /tmp/kestrel-bench-XXXXXX)
PORT=${PORT:-48210}
BASE="http://127.0.0.1:$PORT"

"$BIN" --listen "127.0.0.1:$PORT" --data-dir "$WORK/data" >"$WORK/service.log" 2>&1 &
SERVICE_PID=$!
trap 'kill $SERVICE_PID 2>/dev/null; wait $SERVICE_PID 2>/dev/null; rm -rf "$WORK"' EXIT
trap 'exit 130' INT TERM
for _ in $(seq 100); do curl -s -o /dev/null "$BASE/" && break; sleep 0.1; done

post() { curl -s -X POST "$BASE$1" -H 'Content-Type: application/json' -d "$2"; }
field() {
  local v
  v=$(sed -n "s/.*\"$1\":\"\([^\"]*\)\".*/\1/p")
  echo "$v"
}
latest_code() {
  local f
  f=$(grep -l -x "To: $1" "$WORK/data/outbox"/*.txt | sort | tail -1)
  grep -E -x '[0-9]{6}' "$f"
}
# register EMAIL KEY -> token; login EMAIL KEY -> token
register() {
  local ch; ch=$(post /auth/register "{\"email\":\"$1\",\"authKey\":\"$2\"}" | field challengeId)
  post /auth/verify "{\"challengeId\":\"$ch\",\"code\":\"$(latest_code "$1")\"}" | field token
}
login() {
  local ch; ch=$(post /auth/login "{\"email\":\"$1\",\"authKey\":\"$2\"}" | field challengeId)
  post /auth/verify "{\"challengeId\":\"$ch\",\"code\":\"$(latest_code "$1")\"}" | field token
}
