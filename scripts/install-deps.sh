#!/usr/bin/env bash
# Installs the Debian packages velm builds and tests with.
set -euo pipefail
packages=(
  build-essential cmake pkg-config gfortran
  libopenblas-dev liblapack-dev libgmp-dev
  bison flex
  libgtest-dev libgmock-dev libbenchmark-dev
  libfftw3-dev libeigen3-dev
  clang libclang-rt-14-dev clang-format
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y "${missing[@]}"
