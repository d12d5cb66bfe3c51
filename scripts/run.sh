#!/usr/bin/env bash
# Builds VESKOR (release) into build/ and starts the desktop program veskor (under xvfb-run when
# there is no display). --sample converts the sample HTML file with veskor-convert instead.
# Usage: scripts/run.sh [--sample | veskor-convert arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ $# -eq 0 ] && [ -x build/bin/veskor ]; then
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/bin/veskor
  fi
  echo "No display: running veskor on a virtual one (xvfb-run); stop it with Ctrl+C." >&2
  exec xvfb-run -a build/bin/veskor
elif [ $# -eq 0 ] || [ "$1" = --sample ]; then
  out=build/sample
  mkdir -p "$out"
  build/bin/veskor-convert --force -d "$out" samples/sample.html
  echo "Converted samples/sample.html to $out/SAMPLE.TXT (Windows-1252, shown here as UTF-8):"
  iconv -f WINDOWS-1252 -t UTF-8 "$out/SAMPLE.TXT"
else
  build/bin/veskor-convert "$@"
fi
