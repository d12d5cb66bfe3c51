#!/usr/bin/env bash
# veskor-convert on real HTML, against copying the same bytes and against vilistextum, all on a
# tmpfs so that the figures are the programs' and not the disk's.
# Inputs: the HTML manual of Debian's python3.11-doc, concatenated with CR LF line ends and
# repeated to 258 MB (the large file), and its pages repeated to 5,100 files (the batch).
# Installs python3.11-doc, vilistextum and bc through scripts/deps.sh when missing.
# Usage: bench/convert_bench.sh [PROGRAM]   (default build/bin/veskor-convert; build it first)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/bin/veskor-convert}
[ -x "$program" ] || { echo "no $program: build the release tree first (scripts/run.sh --sample)" >&2; exit 1; }

"$root/scripts/deps.sh" python3.11-doc vilistextum bc time

shm=${BENCH_DIR:-/dev/shm}
work=$(mktemp -d "$shm/veskor-bench-XXXXXX")
disk=$(mktemp -d /tmp/veskor-bench-XXXXXX)
trap 'rm -rf "$work" "$disk"' EXIT
cores=$(nproc)
jobs=$((cores < 8 ? cores : 8))
large_size=258000000
batch_files=5100

mapfile -d '' pages < <(find /usr/share/doc/python3.11/html -name '*.html' -print0 | sort -z)

# The large file: every page once with CR LF, then that whole repeated and cut to size.
for p in "${pages[@]}"; do sed 's/\r*$/\r/' "$p"; done >"$work/manual.htm"
while [ "$(stat -c %s "$work/large.htm" 2>/dev/null || echo 0)" -lt $large_size ]; do
  cat "$work/manual.htm" >>"$work/large.htm"
done
truncate -s $large_size "$work/large.htm"

# The batch: the pages as they are, repeated to the number of files.
mkdir -p "$work/batch" "$disk/batch"
for ((i = 0; i < batch_files; i++)); do
  cp "${pages[$((i % ${#pages[@]}))]}" "$work/batch/p$i.htm"
done
cp -r "$work/batch/." "$disk/batch/"
batch_bytes=$(du -cb "$work"/batch/*.htm | tail -1 | cut -f1)

seconds() { # seconds COMMAND...: the wall time of the command, best of three
  local best=""
  for _ in 1 2 3; do
    local start end t
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" -eq 1 ]; then best=$t; fi
  done
  echo "$best"
}
ratio() { echo "scale=2; $1 / $2" | bc -l; }
mbs() { echo "scale=0; $1 / $2 / 1000000" | bc -l; }

copy_twice() {
  dd if="$work/large.htm" of="$work/copy1" bs=64k status=none
  dd if="$work/large.htm" of="$work/copy2" bs=64k conv=fsync status=none
}
convert_large() { "$program" -q -f -o "$work/large.TXT" "$work/large.htm"; }
convert_batch() { # convert_batch DIR JOBS
  "$program" -q -f -j "$2" -d "$1/out" "$1"/batch/*.htm
}

t_copy=$(seconds copy_twice)
t_large=$(seconds convert_large)
echo "large file: $((large_size / 1000000)) MB, two 64 KiB dd copies ${t_copy}s," \
  "veskor-convert ${t_large}s ($(mbs $large_size "$t_large") MB/s):" \
  "ratio $(ratio "$t_copy" "$t_large") (target >= 1.0)"

t_j1=$(seconds convert_batch "$work" 1)
t_jn=$(seconds convert_batch "$work" "$jobs")
t_disk=$(seconds convert_batch "$disk" 1)
echo "batch: $batch_files files, $((batch_bytes / 1000000)) MB:" \
  "-j 1 $(mbs "$batch_bytes" "$t_j1") MB/s (target >= 300) on a tmpfs," \
  "$(mbs "$batch_bytes" "$t_disk") MB/s (target >= 100) on /tmp;" \
  "-j $jobs $(mbs "$batch_bytes" "$t_jn") MB/s, $(ratio "$t_j1" "$t_jn")x -j 1" \
  "(target >= $(echo "scale=1; 0.7 * $jobs" | bc -l)x)"

# vilistextum stops at the first </html> or </body>: both programs get 100 MB without them.
head -c 100000000 "$work/large.htm" | sed 's#</html>##Ig; s#</body>##Ig' >"$work/same.htm"
t_vilis=$(seconds vilistextum "$work/same.htm" "$work/same.vilis" 2>/dev/null)
t_same=$(seconds "$program" -q -f -o "$work/same.TXT" "$work/same.htm")
echo "against vilistextum on the same 100 MB: vilistextum ${t_vilis}s, veskor-convert" \
  "${t_same}s: $(ratio "$t_vilis" "$t_same")x (target >= 20x)"

peak_large=$( { /usr/bin/time -f %M "$program" -q -f -o "$work/large.TXT" "$work/large.htm"; } 2>&1)
peak_batch=$( { /usr/bin/time -f %M "$program" -q -f -d "$work/out" "$work"/batch/*.htm; } 2>&1)
peak_j1=$( { /usr/bin/time -f %M "$program" -q -f -j 1 -d "$work/out" "$work"/batch/*.htm; } 2>&1)
echo "peak memory: large file $peak_large KiB, batch with the default -j ($cores) $peak_batch KiB" \
  "(target <= 8 MB), batch with -j 1 $peak_j1 KiB"
