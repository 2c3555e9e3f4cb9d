#!/bin/bash
# Installs the Debian packages VIRO needs, builds it, and converts the bundled sample
# pictures in batch runs.
set -euo pipefail
cd "$(dirname "$0")/.."
PACKAGES="build-essential cmake pkg-config libsdl2-dev libpng-dev zlib1g-dev console-setup-linux
          libgtest-dev libgmock-dev libbenchmark-dev libgif-dev imagemagick netpbm python3-pil xvfb xdotool"
missing=""
for p in $PACKAGES; do dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"; done
if [ -n "$missing" ]; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
./scripts/convert-samples.sh
