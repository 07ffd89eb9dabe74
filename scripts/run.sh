#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and starts the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
BUILD_TESTING=OFF ./scripts/build.sh # the program alone, without the tests
exec ./build/scrivlet "$@"
