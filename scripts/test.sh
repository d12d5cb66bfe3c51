#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer into
# build/asan and runs it. Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# An include that points up the library order fails before anything is built.
scripts/check_includes.py --self-test >/dev/null
scripts/check_includes.py
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESKOR_SANITIZE=ON -DVESKOR_WERROR=ON >/dev/null
cmake --build build/asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan --output-on-failure -j "$(nproc)" "$@"
