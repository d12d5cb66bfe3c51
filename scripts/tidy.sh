#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the project's own sources with the compile
# commands of the test build, which must be configured and built first (scripts/test.sh does
# both). Fails on any finding.
# Usage: scripts/tidy.sh [-j JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
if [ "${1:-}" = -j ]; then
  jobs=${2:?-j needs a number}
fi
[ -f build/asan/compile_commands.json ] ||
  { echo "tidy.sh: no build/asan/compile_commands.json: build the test tree first" >&2; exit 1; }

# The project's sources, not Qt's generated ones in the build tree.
sources="^$root/(app|bench|cli|desktop|engine|fuzz|settingsfile|tests|textmodel|ui|widgets)/"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# run-clang-tidy always asks for colours: they are taken out again.
run-clang-tidy -quiet -j "$jobs" -p build/asan "$sources" 2>&1 |
  sed -E 's/\x1b\[[0-9;]*m//g' >"$log" || status=$?

# One line per finding, its path from the root: a header is reached through the include
# folders in the build tree and its findings come once per source that includes it.
findings=$(grep -E '^/.*:[0-9]+:[0-9]+: (warning|error): ' "$log" |
  sed -E "s#^$root/(build/asan/include/[^/]+/)?##" | sort -u || true)
if [ -n "$findings" ]; then
  echo "$findings"
  echo "tidy.sh: $(wc -l <<<"$findings") findings" >&2
  exit 1
fi
# No finding, yet a failure: a fault of clang-tidy's own.
if [ "$status" -ne 0 ]; then
  cat "$log" >&2
  exit 1
fi
