#!/usr/bin/env bash
# Formats the tracked C++ sources (*.h, *.cpp) with the repository's .clang-format.
# --check changes nothing and fails, naming the files, when any file is not formatted.
# Usage: scripts/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -d '' files < <(git ls-files -z -- '*.h' '*.cpp')
case ${1:-} in
  --check) clang-format --dry-run -Werror "${files[@]}" ;;
  "") clang-format -i "${files[@]}" ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac
