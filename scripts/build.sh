#!/usr/bin/env bash
# Configures and builds into build/ (the program lands at build/scrivlet), with the tests and
# benchmarks unless BUILD_TESTING=OFF.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DBUILD_TESTING="${BUILD_TESTING:-ON}" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
