#!/usr/bin/env bash
# Sets up and builds velm, starts the server in build/run and runs the demo
# client against it. The server keeps serving afterwards; Ctrl-C stops it.
#   scripts/demo.sh          demo, then keep the server running
#   scripts/demo.sh --once   demo, then stop the server
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build"

run="$build/run"
mkdir -p "$run"
export USERPROFILE="${USERPROFILE:-$run}"
rendezvous="$USERPROFILE/.velm"
rm -f "$rendezvous"

# The default module path is relative to the working directory.
cd "$build"
./bin/velm-server > "$run/server.out" 2>&1 &
server=$!
trap 'kill -INT $server 2>/dev/null || true' EXIT
for _ in $(seq 1 200); do
  [ -s "$rendezvous" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$run/server.out"; exit 1; }
  sleep 0.05
done
[ -s "$rendezvous" ] || { echo "the server did not start" >&2; exit 1; }
echo "velm server running: $(cat "$rendezvous") (output in $run/server.out)"

if [ -x ./bin/velm-demo ]; then
  ./bin/velm-demo
else
  echo "(the demo client is not built)"
fi

if [ "${1:-}" = "--once" ]; then
  exit 0
fi
echo "Serving; press Ctrl-C to stop."
wait "$server" || true
