#!/usr/bin/env bash
# Installs the client library from a build tree into a temporary prefix,
# builds the consumer project (C and Fortran) against it and runs it.
#   install_and_consume.sh BUILD_DIR CONSUMER_SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --component client --prefix "$work/prefix" > "$work/install.log"
cmake -S "$source" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" > "$work/configure.log"
cmake --build "$work/build" > "$work/build.log"
# Only what the package installs may be used: no file of the package (debug
# information of the binaries aside) may point into the build tree.
if grep -rIq "$build" "$work/prefix"; then
  echo "the installed package refers to the build tree" >&2
  exit 1
fi
"$work/build/fconsumer"
"$work/build/consumer"
