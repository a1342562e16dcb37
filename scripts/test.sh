#!/usr/bin/env bash
# Sets the machine up, builds, and runs every test: a normal build with GCC, then one with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer that also holds the fuzz targets, which then run for
# 20 seconds each over their seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
# Where the time goes, for CI's log.
elapsed() { echo "test.sh: $1 after $((SECONDS / 60))m$((SECONDS % 60))s"; }
bash scripts/install-deps.sh
elapsed "packages"

jobs=$(nproc)
run_suite() {
  local dir="$1"; shift
  local status=0
  bash scripts/build.sh "$dir" "$@" || status=1
  elapsed "$dir built"
  (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs" --timeout 300) || status=1
  elapsed "$dir tested"
  return "$status"
}

status=0
run_suite build || status=1
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
# Line tables are all a sanitizer's report needs, and they build a quarter quicker than full debug
# information.
run_suite build-asan -DCMAKE_CXX_COMPILER=clang++-14 -DVELBO_SANITIZE=ON -DVELBO_FUZZ=ON \
  -DVELBO_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" || status=1
unset ASAN_OPTIONS
bash scripts/fuzz.sh build-asan 20 || status=1
elapsed "fuzzing"
exit "$status"
