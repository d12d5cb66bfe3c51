#!/usr/bin/env bash
# Runs textcontrol_bench with its real text: Debian's Python documentation (installed when
# missing), every HTML page converted by veskor-convert and joined into one file.
# Usage: bench/textcontrol_bench.sh [benchmark flags]     (TMPDIR=/dev/shm for steady figures)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh python3.11-doc
cmake --preset release >/dev/null
cmake --build --preset release
docs=/usr/share/doc/python3.11/html
work=$(mktemp -d "${TMPDIR:-/tmp}/veskor-textbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
find "$docs" -name '*.html' -print0 | sort -z | while IFS= read -r -d '' page; do
  build/bin/veskor-convert -o - "$page"
done >"$work/python-doc.txt"
echo "Real text: $(find "$docs" -name '*.html' | wc -l) pages of $docs," \
  "$(stat -c %s "$work/python-doc.txt") bytes converted" >&2
VESKOR_BENCH_TEXT="$work/python-doc.txt" build/bin/textcontrol_bench "$@"
