#!/usr/bin/env bash
# Runs textcontrol_bench with its real texts: Debian's Python documentation (installed when
# missing), every HTML page converted by veskor-convert and joined into one file; and for the
# UTF-8 cases debian-reference's Japanese and French pages and the Python documentation, each
# converted with --html5 and joined likewise.
# Usage: bench/textcontrol_bench.sh [benchmark flags]     (TMPDIR=/dev/shm for steady figures)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh python3.11-doc debian-reference-ja debian-reference-fr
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
# Each page converted with --html5 into its own UTF-8 text, the texts joined in name order.
html5() {
  local out=$1
  shift
  for page in "$@"; do
    build/bin/veskor-convert --html5 -o - "$page"
  done >"$out"
  echo "UTF-8 text: $# pages, $(stat -c %s "$out") bytes in $(basename "$out")" >&2
}
html5 "$work/ja.txt" /usr/share/debian-reference/*.ja.html
html5 "$work/fr.txt" /usr/share/debian-reference/*.fr.html
mapfile -d '' python < <(find "$docs" -name '*.html' -print0 | sort -z)
html5 "$work/py.txt" "${python[@]}"
VESKOR_BENCH_TEXT="$work/python-doc.txt" VESKOR_BENCH_JA="$work/ja.txt" \
  VESKOR_BENCH_FR="$work/fr.txt" VESKOR_BENCH_PY="$work/py.txt" \
  build/bin/textcontrol_bench "$@"
