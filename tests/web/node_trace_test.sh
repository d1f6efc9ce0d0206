#!/usr/bin/env bash
# The headless program built for node plays the same game as the native one: the same seeded
# autopilot run against the same stand-in studio server writes the same trace, byte for byte
# (settings replies, pictures decoded, stored values, ads and all).
# Usage: node_trace_test.sh NATIVE_WEIGHIN STUDIO_SERVER NODE_WEIGHIN_JS
set -euo pipefail
native=$(realpath "$1") server=$(realpath "$2") web=$(realpath -m "$3")
[ -f "$web" ] || { echo "no node build at $web (cmake --preset web-node && cmake --build --preset web-node)"; exit 1; }
work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
"$server" --port 0 --data "$work/studio" --seed-demo >"$work/server.log" 2>&1 &
server_pid=$!
. "$(dirname "$0")/../../scripts/studio_port.sh"
port=$(studio_port "$work/server.log") || { cat "$work/server.log"; echo "studio-server did not start"; exit 1; }
# --editor: a debug build always writes the development lines, the node build (optimised) only
# when asked, so both are asked.
args=(sim --levels 5 --autopilot --fresh --seed 7 --studio "http://127.0.0.1:$port" --editor)
(cd "$work" && "$native" "${args[@]}" --trace native.jsonl >native.out 2>&1) || { cat "$work/native.out"; exit 1; }
(cd "$work" && node "$web" "${args[@]}" --trace web.jsonl >web.out 2>&1) || { cat "$work/web.out"; exit 1; }
# The run must have met the studio: replies and pictures, not only failures.
grep -q '"outcome":"ok","status":200' "$work/native.jsonl" || { echo "the native run got no reply from the studio"; exit 1; }
if ! cmp -s "$work/native.jsonl" "$work/web.jsonl"; then
  echo "the node build's trace differs from the native one:"
  diff "$work/native.jsonl" "$work/web.jsonl" | head -n 40
  exit 1
fi
echo "same trace: $(wc -l <"$work/native.jsonl") lines"
