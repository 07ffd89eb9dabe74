#!/usr/bin/env bash
# Builds and runs the benchmarks on Qt's offscreen platform: tag insertion, document load and save, charsets, and
# the whole program (start-up, open, keystroke, save, peak memory), a minified page of one very long
# line, and what the editor's help with HTML costs a key; then the whole program again with a painted
# window under Xvfb. Figures go to standard output. Last, a file handed to the running editor by a second
# start, beside a cold start.
# Usage: scripts/bench.sh [max-MB]   (BUILD_DIR picks the build folder, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
MAX_MB=${1:-100}
BENCHES=(bench_insert bench_documentio bench_charset bench_app bench_longline bench_htmlassist bench_pagecheck)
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
# The live preview in a headless Chromium (offscreen platform), and typing in a previewed 100 MB page.
cmake --build "$BUILD_DIR" -j"$(nproc)" --target bench_livepreview
echo
echo "== bench_livepreview"
"$BUILD_DIR/bench/bench_livepreview" 20 2> >(grep -v -e propagateSizeHints >&2)
