#!/usr/bin/env bash
# Runs every fuzz target of a build made with -DVELBO_FUZZ=ON over its seeds for a while:
#   bash scripts/fuzz.sh BUILD_DIR [SECONDS]    (20 seconds each unless told)
# What a target finds goes under BUILD_DIR/fuzz-findings/<target>/, never into the seeds; a crash
# ends the run with its reproducer's path. Targets run side by side, one per core.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:?usage: fuzz.sh BUILD_DIR [SECONDS]}"
seconds="${2:-20}"
findings="$dir/fuzz-findings"

targets=()
for corpus in fuzz/corpus/*/; do
  targets+=("$(basename "$corpus")")
done

run_target() {
  local target="$1" seconds="$2" dir="$3" findings="$4"
  local work="$findings/$target"
  mkdir -p "$work/found"
  # A JPEG that takes more than 60 s or 2 GB is a fault of its own, not a slow machine.
  if QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:fast_unwind_on_malloc=0" "$dir/fuzz/$target" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/" "$work/found" "fuzz/corpus/$target" >"$work/log" 2>&1; then
    echo "fuzz: $target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | grep -o '[0-9]*$') runs, nothing found"
  else
    echo "fuzz: $target FAILED:"
    grep -E -m3 "check failed|ERROR: |SUMMARY" "$work/log" | sed 's/^/  /'
    ls "$work"/crash-* "$work"/oom-* "$work"/timeout-* "$work"/leak-* 2>/dev/null | sed 's/^/  reproducer: /'
    return 1
  fi
}
export -f run_target

rm -rf "$findings"
mkdir -p "$findings"
status=0
printf '%s\n' "${targets[@]}" |
  xargs -P "$(nproc)" -I{} bash -c 'run_target "$@"' _ {} "$seconds" "$dir" "$findings" || status=1
exit "$status"
