#!/usr/bin/env bash
# Runs every fuzz target of the fuzz build at once, one process each, for the given seconds
# (default 600), and prints the executions and findings per target. Build first:
#   cmake --preset fuzz && cmake --build --preset fuzz -j6
# Inputs may grow to MAX_LEN bytes (default 400 KiB), long enough for replies nested tens of
# thousands deep. New inputs collect in build/fuzz/corpus/<target>; crashes in build/fuzz/findings.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
max_len=${MAX_LEN:-409600}
build=build/fuzz
mkdir -p "$build/corpus" "$build/findings" "$build/logs"

pids=()
targets=()
for folder in fuzz/*/; do
  name=$(basename "$folder")
  for exe in "$build/fuzz/$name"/fuzz_*; do
    [ -x "$exe" ] && [ -f "$exe" ] || continue
    target=$(basename "$exe")
    corpus="$build/corpus/$target"
    mkdir -p "$corpus" "$build/findings/$target"
    seeds=()
    [ -d "$folder/corpus" ] && seeds+=("$folder/corpus")
    [ -d "$build/fuzz/$name/seeds" ] && seeds+=("$build/fuzz/$name/seeds")
    "$exe" "$corpus" "${seeds[@]}" -max_len="$max_len" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$build/findings/$target/" >"$build/logs/$target.log" 2>&1 &
    pids+=($!)
    targets+=("$target")
  done
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build; build the fuzz preset first" >&2; exit 2; }
echo "fuzzing ${targets[*]} for $seconds s each"

status=0
for i in "${!targets[@]}"; do
  wait "${pids[$i]}"; rc=$?
  target=${targets[$i]}
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$target.log" | grep -o '[0-9]*$')
  findings=$(find "$build/findings/$target" -type f | wc -l)
  echo "$target: ${runs:-?} executions, $findings findings (exit $rc; log $build/logs/$target.log)"
  [ "$rc" -eq 0 ] && [ "$findings" -eq 0 ] || status=1
done
exit $status
