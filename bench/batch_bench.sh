#!/usr/bin/env bash
# Batches side by side: two builds of veskor-convert (or one), the same pages, on a tmpfs and on
# the disk under /tmp, at several -j, with new outputs (an empty output directory each run) and
# with outputs replaced (-f over the last run's). Runs alternate between the programs, so that a
# machine's load falls on both alike; each figure is the best of the runs.
# Inputs: Debian's python3.11-doc pages repeated to FILES files (default 5100).
# Usage: bench/batch_bench.sh NEW [BASE]   e.g. build/rel/bin/veskor-convert /base/bin/veskor-convert
# Environment: FILES, RUNS (default 3), JOBS (default "1 4 8 N" with N the processors), QUIET
# (default -q; set it empty to measure the warnings' check too).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
new=${1:?usage: bench/batch_bench.sh NEW [BASE]}
base=${2:-}
"$root/scripts/deps.sh" python3.11-doc bc

files=${FILES:-5100}
runs=${RUNS:-3}
cores=$(nproc)
jobs=${JOBS:-"1 4 8 $cores"}
quiet=${QUIET--q}

shm=$(mktemp -d /dev/shm/veskor-batch-XXXXXX)
disk=$(mktemp -d /tmp/veskor-batch-XXXXXX)
trap 'rm -rf "$shm" "$disk"' EXIT

mapfile -d '' pages < <(find /usr/share/doc/python3.11/html -name '*.html' -print0 | sort -z)
mkdir -p "$shm/batch"
for ((i = 0; i < files; i++)); do
  cp "${pages[$((i % ${#pages[@]}))]}" "$shm/batch/p$i.htm"
done
cp -r "$shm/batch" "$disk/batch"
bytes=$(du -cb "$shm"/batch/*.htm | tail -1 | cut -f1)

# run PROGRAM DIR JOBS MODE: seconds of one batch; MODE new empties the outputs first.
run() {
  local program=$1 dir=$2 j=$3 mode=$4 jflag=() start end
  [ "$mode" = new ] && rm -rf "$dir/out"
  mkdir -p "$dir/out"
  [ "$j" = default ] || jflag=(-j "$j")
  sync
  start=$(date +%s.%N)
  "$program" $quiet -f "${jflag[@]}" -d "$dir/out" "$dir"/batch/*.htm
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

min() { echo "if ($1 < $2) $1 else $2" | bc -l; }

echo "$files files, $((bytes / 1000000)) MB; best of $runs; MB/s (seconds)"
for place in shm disk; do
  dir=${!place}
  for mode in new replaced; do
    for j in $jobs default; do
      best_new=999999 best_base=999999
      for ((r = 0; r < runs; r++)); do
        best_new=$(min "$best_new" "$(run "$new" "$dir" "$j" "$mode")")
        [ -n "$base" ] && best_base=$(min "$best_base" "$(run "$base" "$dir" "$j" "$mode")")
      done
      line="$place $mode -j $j: new $(echo "$bytes / $best_new / 1000000" | bc) MB/s ($best_new s)"
      if [ -n "$base" ]; then
        line+=", base $(echo "$bytes / $best_base / 1000000" | bc) MB/s ($best_base s)"
        line+=", new/base speed $(echo "scale=2; $best_base / $best_new" | bc -l)"
      fi
      echo "$line"
    done
  done
done
