#!/usr/bin/env bash
# scripts/package.sh on the build tree: the package is made (lintian reporting no error), reads
# back with dpkg-deb, and its unpacked veskor-convert converts a file.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/common.sh"

"$src/scripts/package.sh" --tree "$build" --output "$tmp/out" >"$tmp/package.log" 2>&1 ||
  { cat "$tmp/package.log" >&2; fail "scripts/package.sh"; }
deb=$tmp/out/veskor_${VESKOR_VERSION}_amd64.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$tmp/out")"
# package.sh fails on a lintian error; the lint is run here again to see it for ourselves.
lintian --fail-on error "$deb" >"$tmp/lintian.log" 2>&1 || { cat "$tmp/lintian.log" >&2; fail "lintian"; }
! grep -q '^E: ' "$tmp/lintian.log" || { cat "$tmp/lintian.log" >&2; fail "lintian errors"; }

dpkg-deb -I "$deb" >"$tmp/info.txt"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = veskor ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$VESKOR_VERSION" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[ "$(field Maintainer)" = "VESKOR developers <dev@veskor.invalid>" ] ||
  fail "Maintainer: $(field Maintainer)"
depends=$(field Depends)
for dep in qt6-qpa-plugins libqt6sql6-sqlite fonts-liberation fonts-unifont fonts-lohit-deva \
  assistant-qt6 libc6 libqt6widgets6 libqt6core6; do
  case ", $depends," in
    *", $dep"[,\ ]*) ;;
    *) fail "Depends lacks $dep: $depends" ;;
  esac
done

dpkg-deb -c "$deb" | awk '{print $6}' >"$tmp/contents.txt"
for f in ./usr/bin/veskor ./usr/bin/veskor-convert \
  "./usr/share/applications/$VESKOR_DESKTOP_ID.desktop" \
  "./usr/share/metainfo/$VESKOR_DESKTOP_ID.metainfo.xml" \
  ./usr/share/icons/hicolor/48x48/apps/veskor.png ./usr/share/man/man1/veskor-convert.1.gz \
  ./usr/share/man/man1/veskor.1.gz ./usr/share/bash-completion/completions/veskor-convert \
  ./usr/share/doc/veskor/copyright ./usr/share/doc/veskor/changelog.gz \
  ./usr/share/veskor/veskor.qhc ./usr/share/veskor/veskor.qch; do
  grep -qxF -- "$f" "$tmp/contents.txt" || fail "package lacks $f"
done
! grep -v '^\./usr/' "$tmp/contents.txt" | grep -qvx '\./' || fail "package holds files outside /usr"

dpkg-deb -x "$deb" "$tmp/root"
"$tmp/root/usr/bin/veskor-convert" -o "$tmp/unpacked.txt" "$src/samples/sample.html" ||
  fail "unpacked veskor-convert"
"$build/bin/veskor-convert" -o "$tmp/built.txt" "$src/samples/sample.html"
cmp -s "$tmp/unpacked.txt" "$tmp/built.txt" || fail "unpacked and built conversions differ"
echo "package test passed: $(basename "$deb")"
