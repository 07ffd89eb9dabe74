#!/usr/bin/env bash
# Builds and runs the benchmarks on Qt's offscreen platform: tag insertion, document load and save, and
# the whole program (start-up, open, keystroke, save, peak memory), and a minified page of one very long
# line; then the whole program again with a painted window under Xvfb. Figures go to standard output.
# Last, a file handed to the running editor by a second start, beside a cold start.
# Usage: scripts/bench.sh [max-MB]   (BUILD_DIR picks the build folder, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
MAX_MB=${1:-100}
BENCHES=(bench_insert bench_documentio bench_app bench_longline bench_pagecheck)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target "${BENCHES[@]}" bench_handover scrivlet
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
for bench in "${BENCHES[@]}"; do
    echo
    echo "== $bench"
    "$BUILD_DIR/bench/$bench" "$MAX_MB" 2> >(grep -v -e propagateSizeHints >&2)
done
# What a user sees: the program in a painted window on an X server, busy until it is quiet after an open.
echo
echo "== bench_app on an X server (xcb under Xvfb), one start-up run"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" "$BUILD_DIR/bench/bench_app" "$MAX_MB" 1 \
    2> >(grep -v -e propagateSizeHints >&2)
echo
echo "== bench_handover on an X server (xcb under Xvfb)"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" "$BUILD_DIR/bench/bench_handover" "$BUILD_DIR/scrivlet" \
    2> >(grep -v -e propagateSizeHints >&2)
