#!/usr/bin/env bash
# The checks CI runs, cheapest first; exits non-zero at the first that fails. Arguments go to
# ctest (e.g. scripts/test.sh -R TextModel).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

# Every tracked C++ file is formatted as .clang-format says.
scripts/format.sh --check
# No include points up the library order.
scripts/check_includes.py --self-test >/dev/null
scripts/check_includes.py

# The test build, g++ with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors.
cmake --preset asan >/dev/null
cmake --build --preset asan
# The whole tree with clang as a release build, warnings as errors: both compilers and both
# optimisation levels stay warning-free.
cmake --preset clang >/dev/null
cmake --build --preset clang
# clang-tidy finds nothing in the project's sources (.clang-tidy names the checks).
scripts/tidy.sh
# The fuzz targets build with clang and pass over their seed inputs in fuzz/corpus.
fuzz/run.sh --replay

# The test suite on the test build.
ctest --preset asan -j "$(nproc)" "$@"
