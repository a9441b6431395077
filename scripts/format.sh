#!/usr/bin/env bash
# Applies the project's .clang-format to every tracked C and C++ source.
#   scripts/format.sh          rewrite the files in place
#   scripts/format.sh --check  list the files that differ and exit 1 if any do
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  differing=()
  for f in "${files[@]}"; do
    clang-format "$f" | cmp -s - "$f" || differing+=("$f")
  done
  if [ ${#differing[@]} -gt 0 ]; then
    printf 'not formatted: %s\n' "${differing[@]}"
    exit 1
  fi
  exit 0
fi
clang-format -i "${files[@]}"
