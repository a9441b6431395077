#!/usr/bin/env bash
# Configures and builds velm. Usage: scripts/build.sh [build-dir] [cmake options...]
# Builds with CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set, else one per CPU.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
cmake -S "$root" -B "$build" "$@" >/dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
