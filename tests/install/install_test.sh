#!/usr/bin/env bash
# cmake --install into a temporary DESTDIR under an unusual prefix: the files land where
# listed, the desktop entry and metainfo validate, the manual pages render without warnings,
# and the installed programs work from there.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/common.sh"

prefix=/opt/veskor-test
install_into "$tmp/dest" "$prefix"
root=$tmp/dest$prefix
id=$VESKOR_DESKTOP_ID

expected=(
  bin/veskor bin/veskor-convert
  "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
  share/man/man1/veskor.1.gz share/man/man1/veskor-convert.1.gz
  share/bash-completion/completions/veskor-convert
  share/doc/veskor/copyright share/doc/veskor/changelog.gz
  share/veskor/veskor.qhc share/veskor/veskor.qch
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/veskor.png")
done
for f in "${expected[@]}"; do
  [ -f "$root/$f" ] || fail "not installed: $prefix/$f"
done
for f in bin/veskor bin/veskor-convert; do
  [ -x "$root/$f" ] || fail "not executable: $prefix/$f"
done
[ -d "$root/share/veskor" ] || fail "no data directory $prefix/share/veskor"
# The data the build made beside its bin/ (the help collection) is installed as it stands.
(cd "$build/share/veskor" && find . -type f) | while IFS= read -r f; do
  cmp -s "$build/share/veskor/$f" "$root/share/veskor/$f" || fail "data not installed: $f"
done
# Nothing lands outside the prefix.
outside=$(cd "$tmp/dest" && find . -mindepth 1 -maxdepth 2 ! -path ./opt ! -path "./opt/${prefix#/opt/}")
[ -z "$outside" ] || fail "installed outside the prefix: $outside"

for size in 16 22 24 32 48 64 128 256; do
  identify_line=$(file "$root/share/icons/hicolor/${size}x${size}/apps/veskor.png")
  case $identify_line in
    *"PNG image data, $size x $size,"*) ;;
    *) fail "icon of the ${size}x${size} folder: $identify_line" ;;
  esac
done

desktop-file-validate "$root/share/applications/$id.desktop" >"$tmp/desktop.log" 2>&1 ||
  { cat "$tmp/desktop.log" >&2; fail "desktop-file-validate"; }
[ ! -s "$tmp/desktop.log" ] || { cat "$tmp/desktop.log" >&2; fail "desktop-file-validate complains"; }
grep -qx 'MimeType=text/html;' "$root/share/applications/$id.desktop" || fail "no text/html"
grep -qx 'Exec=veskor %f' "$root/share/applications/$id.desktop" || fail "Exec does not pass the file"
grep -qx 'Icon=veskor' "$root/share/applications/$id.desktop" || fail "no icon in the entry"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >"$tmp/as.log" 2>&1 ||
  { cat "$tmp/as.log" >&2; fail "appstreamcli validate"; }
grep -q "<release version=\"$VESKOR_VERSION\" date=\"[0-9-]*\"" \
  "$root/share/metainfo/$id.metainfo.xml" || fail "metainfo release is not $VESKOR_VERSION"

# Each manual page renders, without a warning, and holds what it must.
render() {
  MANWIDTH=80 man --warnings -l "$1" 2>"$tmp/man.err" | col -b >"$tmp/man.txt"
  [ ! -s "$tmp/man.err" ] || { cat "$tmp/man.err" >&2; fail "man --warnings on $1"; }
}
render "$root/share/man/man1/veskor-convert.1.gz"
for text in "veskor-convert - turn HTML files into plain text" "--force" "-j N" \
  "BATCHES ACROSS MACHINES" "parallel -S host1,host2 --wd ... --transferfile {} --return {.}.TXT" \
  "veskor-convert -q --force -0 --files-from -" \
  "veskor-convert $VESKOR_VERSION"; do
  grep -qF -- "$text" "$tmp/man.txt" || fail "veskor-convert(1) lacks: $text"
done
# Every option of --help is in the page: help2man made it from the program.
for option in $("$root/bin/veskor-convert" --help | grep -oE '^ +-[-a-z0-9]+' | tr -d ' '); do
  grep -qF -- "$option" "$tmp/man.txt" || fail "veskor-convert(1) lacks option $option"
done
render "$root/share/man/man1/veskor.1.gz"
for text in "veskor - turn HTML files into plain text in a window" "--version" "veskor-convert(1)" \
  "veskor $VESKOR_VERSION"; do
  grep -qF -- "$text" "$tmp/man.txt" || fail "veskor(1) lacks: $text"
done
zcat "$root/share/doc/veskor/changelog.gz" | head -n 1 | grep -q "^veskor ($VESKOR_VERSION) " ||
  fail "changelog has no entry for $VESKOR_VERSION"
grep -q '^License: MIT' "$root/share/doc/veskor/copyright" || fail "copyright names no MIT licence"

# The installed converter, from its own place.
[ "$("$root/bin/veskor-convert" --version)" = "veskor-convert $VESKOR_VERSION" ] ||
  fail "installed veskor-convert --version"
"$root/bin/veskor-convert" -o "$tmp/installed.txt" "$src/samples/sample.html" ||
  fail "installed veskor-convert converts"
"$build/bin/veskor-convert" -o "$tmp/built.txt" "$src/samples/sample.html"
cmp -s "$tmp/installed.txt" "$tmp/built.txt" || fail "installed and built conversions differ"

# The bash completion offers the converter's options and HTML files.
mkdir -p "$tmp/complete/dir"
touch "$tmp/complete/page.html" "$tmp/complete/PAGE2.HTM" "$tmp/complete/notes.txt"
completion=$(cd "$tmp/complete" && PATH="$root/bin:$PATH" bash -c '
  source "$1"
  COMP_WORDS=(veskor-convert --fo); COMP_CWORD=1; _veskor_convert; echo "options: ${COMPREPLY[*]}"
  COMP_WORDS=(veskor-convert ""); COMP_CWORD=1; _veskor_convert
  printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "; echo
  COMP_WORDS=(veskor-convert -d ""); COMP_CWORD=2; _veskor_convert; echo "dirs: ${COMPREPLY[*]}"
' bash "$root/share/bash-completion/completions/veskor-convert")
expected_completion=$'options: --force\nPAGE2.HTM dir page.html \ndirs: dir'
[ "$completion" = "$expected_completion" ] || fail "bash completion gave: $completion"

# The installed desktop program: version and help need no display; a usage error exits with 2.
[ "$("$root/bin/veskor" --version)" = "veskor $VESKOR_VERSION" ] || fail "veskor --version"
DISPLAY= "$root/bin/veskor" --help | grep -q '^Usage: veskor \[options\] \[FILE\]' || fail "veskor --help"
for args in "--bogus" "one.html two.html"; do
  status=0
  # shellcheck disable=SC2086
  QT_QPA_PLATFORM=offscreen "$root/bin/veskor" $args 2>"$tmp/usage.err" || status=$?
  [ "$status" -eq 2 ] || fail "veskor $args exited with $status, not 2"
  grep -q '^veskor: .*(try --help)$' "$tmp/usage.err" || fail "veskor $args: $(cat "$tmp/usage.err")"
done

# An offscreen start of the installed veskor with a file: it runs until it is stopped.
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config
mkdir -p "$XDG_CONFIG_HOME"
QT_QPA_PLATFORM=offscreen "$root/bin/veskor" "$src/samples/sample.html" 2>"$tmp/start.err" &
pid=$!
cleanup_steps+=("kill $pid 2>/dev/null")
sleep 3
kill -0 "$pid" 2>/dev/null || { cat "$tmp/start.err" >&2; fail "installed veskor did not keep running"; }
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "install test passed"
