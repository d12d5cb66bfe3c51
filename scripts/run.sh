#!/usr/bin/env bash
# Builds VESKOR (release) into build/ and converts the sample HTML file with veskor-convert.
# Usage: scripts/run.sh [veskor-convert arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESKOR_TESTS=OFF >/dev/null
cmake --build build
if [ $# -eq 0 ]; then
  out=build/sample
  mkdir -p "$out"
  build/bin/veskor-convert --force -d "$out" samples/sample.html
  echo "Converted samples/sample.html to $out/SAMPLE.TXT:"
  cat "$out/SAMPLE.TXT"
else
  build/bin/veskor-convert "$@"
fi
