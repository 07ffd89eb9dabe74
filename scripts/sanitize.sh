#!/usr/bin/env bash
# Builds a Debug build (Qt's asserts on) with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ and runs every test there. It fails when a test fails or when any sanitized process,
# the end-to-end runs of the program included, reported an error or a leak.
# Then it builds the libFuzzer targets with clang into build-fuzz/ and runs each for FUZZ_SECONDS
# (default 30) on its corpus, which grows there from run to run; a fault found fails the run.
# Arguments go to ctest (for example: ./scripts/sanitize.sh -R gui_tst_documents); FUZZ_SECONDS=0
# leaves the fuzzers out.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD_DIR=${BUILD_DIR:-build-sanitize}
JOBS=${JOBS:-2}

SAN_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
LAUNCHER=()
if command -v ccache >/dev/null; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${LAUNCHER[@]}" \
  -DCMAKE_CXX_FLAGS="$SAN_FLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS"

# Every report also goes to a file per process, so that one from a program a test script started
# (and whose exit status the script may not look at) still fails the run.
LOG_DIR="$ROOT/$BUILD_DIR/sanitizer-logs"
rm -rf "$LOG_DIR"
mkdir -p "$LOG_DIR"
SUPP="$ROOT/scripts/lsan-suppressions.txt"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:log_path=$LOG_DIR/asan"
export LSAN_OPTIONS="suppressions=$SUPP:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$LOG_DIR/ubsan"

status=0
(cd "$BUILD_DIR" && ctest --output-on-failure --timeout 1800 "$@") || status=$?

FUZZ_SECONDS=${FUZZ_SECONDS:-30}
if [ "$FUZZ_SECONDS" -gt 0 ]; then
  FUZZ_DIR="$ROOT/${FUZZ_BUILD_DIR:-build-fuzz}"
  CC=clang CXX=clang++ cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=OFF \
    -DSCRIVLET_FUZZ=ON "${LAUNCHER[@]}" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  cmake --build "$FUZZ_DIR" -j"$JOBS" --target fuzzers
  # Seeds: the pages and charset samples the tests use.
  declare -A seeds=([fuzz_charset]="$ROOT/tests/core/charsets" [fuzz_pagecheckrules]="$ROOT/tests/pagecheck/corpus")
  for fuzzer in "$FUZZ_DIR"/tests/fuzz/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus="$FUZZ_DIR/corpus/$name"
    mkdir -p "$corpus"
    seed=${seeds[$name]:-}
    echo "fuzzing $name for ${FUZZ_SECONDS} s"
    if ! (cd "$FUZZ_DIR" && "$fuzzer" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=4096 \
        -print_final_stats=1 "$corpus" ${seed:+"$seed"} >"$FUZZ_DIR/$name.log" 2>&1); then
      echo "==== $name found a fault:"
      tail -n 60 "$FUZZ_DIR/$name.log"
      status=1
    else
      grep -E '^stat::(number_of_executed_units|new_units_added)' "$FUZZ_DIR/$name.log" | tr '\n' ' '
      echo
    fi
  done
fi

reports=$(find "$LOG_DIR" -type f -size +0 | sort)
if [ -n "$reports" ]; then
  for report in $reports; do
    echo "==== $report"
    cat "$report"
  done
  echo "sanitizer reports: $(echo "$reports" | wc -l)" >&2
  status=1
fi
exit "$status"
