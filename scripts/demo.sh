#!/usr/bin/env bash
# Sets up and builds velm, starts the server in build/run and runs the demo
# clients against it: a vector and a matrix round trip, then sparse systems
# from the project's Matrix Market files read, sent, solved on the server and
# checked, and CG run on the server one statement at a time. A fresh server,
# with none of the demo's settings, keeps serving afterwards; Ctrl-C stops it.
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

# The default module path is relative to the working directory.
cd "$build"
server=""
start_server() {
  rm -f "$rendezvous"
  ./bin/velm-server > "$run/server.out" 2>&1 &
  server=$!
  for _ in $(seq 1 200); do
    [ -s "$rendezvous" ] && break
    kill -0 "$server" 2>/dev/null || { cat "$run/server.out"; exit 1; }
    sleep 0.05
  done
  [ -s "$rendezvous" ] || { echo "the server did not start" >&2; exit 1; }
}
stop_server() {
  kill -INT "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
}
trap 'kill -INT $server 2>/dev/null || true' EXIT
start_server
echo "velm server running: $(cat "$rendezvous") (output in $run/server.out)"

# One demo client: its command line, then its output.
run_client() {
  echo
  echo "\$ $*"
  "$@"
}

# The clients' own lines, without the client library's trace.
export VELM_DEBUG="${VELM_DEBUG:-0}"
matrices="${VELM_MATRIX_DIR:-$(sed -n 's/^VELM_MATRIX_DIR:PATH=//p' CMakeCache.txt)}"
run_client ./bin/velm-demo
# LFAT5 is symmetric positive definite but too ill-conditioned for CG
# within its order: the direct solve of band storage takes it.
run_client ./bin/crsclient -b -r 2 "$matrices/LFAT5.mtx"
run_client ./bin/bandclient "$matrices/west0067.mtx"
run_client ./bin/hiprec_client -P 128 -H "$matrices/LFAT5.mtx"
echo
echo "\$ ./bin/remote_cg 100 | tail -n 4"
./bin/remote_cg 100 | tail -n 4

# hiprec_client left "prefer widesolve" in force, and every setting a client
# makes lasts until the server stops: serve from a fresh server.
stop_server
if [ "${1:-}" = "--once" ]; then
  exit 0
fi
start_server
echo
echo "velm server restarted with its default settings: $(cat "$rendezvous")"
echo "Serving; press Ctrl-C to stop."
wait "$server" || true
