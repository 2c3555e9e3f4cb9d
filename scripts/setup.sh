#!/bin/bash
# Installs the Debian packages VIRO needs, builds it, and converts the bundled sample
# pictures in batch runs.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-packages.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
./scripts/convert-samples.sh
