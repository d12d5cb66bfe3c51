#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz (the fuzz preset) and runs all of them
# (or the TARGETs named) at once for SECONDS seconds each (default 60), starting from the seed
# inputs in fuzz/corpus/<target>. New inputs land in build/fuzz/corpus/<target>; a failing input
# in build/fuzz/artifacts. Exits non-zero when any target found a fault.
# --replay runs each target once over its seed inputs instead, without fuzzing (CI does this).
# Usage: fuzz/run.sh [SECONDS [TARGET...]]   (e.g. fuzz/run.sh 600 pipeline_fuzz)
#        fuzz/run.sh --replay [TARGET...]
set -euo pipefail

replay=false
if [ "${1:-}" = --replay ]; then
  replay=true
  shift
  set -- 0 "$@"
fi
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
"$root/scripts/deps.sh" clang libclang-rt-14-dev  # clang, libFuzzer and the sanitizer runtimes
targets=(strip_markup_fuzz decode_charrefs_fuzz classify_line_ends_fuzz unix_to_dos_fuzz oem_fuzz
  html5_layout_fuzz pipeline_fuzz
  wrapped_text_lines_fuzz text_model_fuzz ini_file_fuzz directory_names_fuzz
  textmodel_encoding_fuzz placement_fuzz)
if [ $# -gt 1 ]; then
  targets=("${@:2}")
fi

cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j8 --target "${targets[@]}"

if $replay; then
  # Each seed input once; a target that fails or crashes on one fails the step.
  for t in "${targets[@]}"; do
    "$build/bin/$t" -runs=0 "$root/fuzz/corpus/$t" >"$build/$t-replay.log" 2>&1 ||
      { cat "$build/$t-replay.log" >&2; echo "$t: FAULT on a seed input" >&2; exit 1; }
    echo "$t: $(find "$root/fuzz/corpus/$t" -type f | wc -l) seed inputs replayed"
  done
  exit 0
fi

mkdir -p "$build/artifacts" "$build/logs"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  "$build/bin/$t" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -dict="$root/fuzz/html.dict" -artifact_prefix="$build/artifacts/$t-" \
    "$build/corpus/$t" "$root/fuzz/corpus/$t" >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$' || true)
    echo "$t: no fault in ${seconds}s (${runs:-?} runs, corpus $(ls "$build/corpus/$t" | wc -l) inputs)"
  else
    echo "$t: FAULT, see $build/logs/$t.log and $build/artifacts/$t-*"
    status=1
  fi
done
exit $status
