#!/usr/bin/env bash
# Builds the Debian package veskor_<version>_amd64.deb with CPack from a release build in
# build/deb, made with Debian's build flags (hardening included), and checks it with lintian,
# which must report no error.
# Usage: scripts/package.sh [--tree DIR] [--output DIR]
#   --tree DIR    package this configured and built tree instead (the tests package build/asan)
#   --output DIR  where the package lands (default: build/package)
set -euo pipefail
cd "$(dirname "$0")/.."
tree=
output=build/package
while [ $# -gt 0 ]; do
  case $1 in
    --tree) tree=${2:?--tree needs a directory}; shift 2 ;;
    --output) output=${2:?--output needs a directory}; shift 2 ;;
    *) echo "usage: scripts/package.sh [--tree DIR] [--output DIR]" >&2; exit 2 ;;
  esac
done

if [ -z "$tree" ]; then
  scripts/deps.sh
  tree=build/deb
  # The deb preset takes CPPFLAGS, CXXFLAGS and LDFLAGS from the environment.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  eval "$(dpkg-buildflags --export=sh)"
  cmake --preset deb >/dev/null
  cmake --build --preset deb
fi
mkdir -p "$output"
output=$(cd "$output" && pwd)
# CPack's own work files go under the output directory, never into the tree being packaged.
rm -rf "$output/cpack"
cpack --config "$tree/CPackConfig.cmake" -B "$output/cpack" >"$output/cpack.log" 2>&1 ||
  { cat "$output/cpack.log" >&2; exit 1; }
deb=$(find "$output/cpack" -maxdepth 1 -name 'veskor_*.deb' | head -n 1)
[ -n "$deb" ] || { echo "package.sh: cpack made no package" >&2; exit 1; }
mv -f "$deb" "$output/"
deb=$output/$(basename "$deb")
rm -rf "$output/cpack"
# Errors fail the package; warnings are shown.
lintian --fail-on error "$deb"
echo "$deb"
