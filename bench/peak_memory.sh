#!/usr/bin/env bash
# Shows that veskor-convert's memory does not grow with its input: converts a 10 MB and a
# 500 MB generated HTML file under /usr/bin/time -v, by the default rules and with --html5,
# and compares the peak resident sizes of each pair.
# Exits non-zero when a conversion fails or two peaks differ by 1 MB (1024 KiB) or more.
# Usage: bench/peak_memory.sh [BUILD_DIR]
#   BUILD_DIR defaults to build/bench-rel, configured as a release build when it is new;
#   veskor-convert and veskor-make-html are built there. VESKOR_CONVERT=PATH measures that
#   program instead of the one built.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench-rel}

[ -x /usr/bin/time ] || "$root/scripts/deps.sh"

if [ ! -f "$build/CMakeCache.txt" ]; then
  (cd "$root" && cmake --preset bench -B "$build" >/dev/null)
fi
targets=(veskor-make-html)
[ -n "${VESKOR_CONVERT:-}" ] || targets+=(veskor-convert)
cmake --build "$build" -j8 --target "${targets[@]}"
convert=${VESKOR_CONVERT:-$build/bin/veskor-convert}

work=$(mktemp -d "${TMPDIR:-/tmp}/veskor-peak-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Peak resident size in KiB of one conversion of a generated file of the given size, with
# the options after the size.
peak_kib() {
  local size=$1 input=$work/page-$1.htm output=$work/PAGE-$1.TXT
  shift
  "$build/bin/veskor-make-html" "$size" "$input"
  if ! /usr/bin/time -v -o "$work/time-$size" "$convert" "$@" -f -o "$output" "$input"; then
    echo "veskor-convert $* failed on the $size input" >&2
    exit 1
  fi
  echo "$size $*: input $(stat -c %s "$input") bytes, output $(stat -c %s "$output") bytes" >&2
  rm -f "$input" "$output"
  sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/time-$size"
}

status=0
for options in "" "--html5"; do
  # shellcheck disable=SC2086 # no options, or one word
  small=$(peak_kib 10M $options)
  # shellcheck disable=SC2086
  large=$(peak_kib 500M $options)
  diff=$((large > small ? large - small : small - large))
  echo "peak resident size${options:+ with $options}: 10 MB input ${small} KiB, 500 MB input ${large} KiB, difference ${diff} KiB"
  if [ "$diff" -ge 1024 ]; then
    echo "peak memory grows with the input (difference of 1 MB or more)" >&2
    status=1
  fi
done
exit $status
