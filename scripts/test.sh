#!/bin/bash
# Builds VIRO with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVIRO_SANITIZE=ON -DVIRO_BENCH=OFF >/dev/null
cmake --build build-test -j"$(nproc)"
cd build-test
VIRO_CLOCK=virtual VIRO_DISPLAY=none ctest --output-on-failure -j"$(nproc)" --timeout 300
