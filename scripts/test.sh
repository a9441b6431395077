#!/usr/bin/env bash
# Sets up, builds and runs every test.
#   scripts/test.sh            regular build in build/
#   scripts/test.sh --sanitize AddressSanitizer + UBSan build in build-asan/
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-asan"
  "$root/scripts/build.sh" "$build" -DVELM_SANITIZE=ON -DVELM_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
else
  build="$root/build"
  "$root/scripts/build.sh" "$build"
fi
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 300
