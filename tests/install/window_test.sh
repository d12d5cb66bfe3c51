#!/usr/bin/env bash
# The installed veskor in a real window (Xvfb and openbox): started with a file as the desktop
# entry starts it, it shows its window with the program's icon, opens the file (File/Convert then
# converts it; its directory becomes the work directory), F1 shows the installed help, and it
# closes cleanly when the window manager closes it.
# Usage: window_test.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/common.sh"

for tool in Xvfb openbox xdotool xprop wmctrl; do
  command -v "$tool" >/dev/null || skip "$tool is missing: no real window to test in"
done

install_into "$tmp/dest" /usr/local
bindir=$tmp/dest/usr/local/bin

display=
for _ in $(seq 1 20); do
  n=$((50 + RANDOM % 900))
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=:$n; break; }
done
[ -n "$display" ] || skip "no free display number"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
cleanup_steps+=("kill $xvfb_pid 2>/dev/null")
export DISPLAY=$display
# The waits are long: the suite runs many tests at once, and this is a sanitizer build.
for _ in $(seq 1 200); do
  xprop -root >/dev/null 2>&1 && break
  sleep 0.1
done
xprop -root >/dev/null 2>&1 || skip "Xvfb did not start: $(cat "$tmp/xvfb.log")"
openbox >"$tmp/openbox.log" 2>&1 &
wm_pid=$!
cleanup_steps+=("kill $wm_pid 2>/dev/null")
for _ in $(seq 1 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config
mkdir -p "$XDG_CONFIG_HOME" "$tmp/docs"
cp "$src/samples/sample.html" "$tmp/docs/sample.html"
(cd "$tmp/docs" && exec "$bindir/veskor" sample.html) 2>"$tmp/veskor.err" &
pid=$!
cleanup_steps+=("kill $pid 2>/dev/null")

window=
for _ in $(seq 1 300); do
  # The main window, once the window manager has it (frame and class set).
  window=$(xdotool search --all --pid "$pid" --classname '^veskor$' 2>/dev/null | head -n 1 || true)
  if [ -n "$window" ] && wmctrl -l | grep -qi "^0x0*$(printf '%x' "$window") .* VESKOR"; then
    break
  fi
  window=""
  kill -0 "$pid" 2>/dev/null || { cat "$tmp/veskor.err" >&2; fail "veskor ended before its window showed"; }
  sleep 0.1
done
[ -n "$window" ] || fail "no VESKOR window; the window manager lists: $(wmctrl -l 2>&1)"
# The class the desktop entry's StartupWMClass names.
xprop -id "$window" WM_CLASS | grep -q '"veskor", "VESKOR"' ||
  fail "window class: $(xprop -id "$window" WM_CLASS)"

# The window icon holds the program's icon in the sizes it was drawn in (up to 128: 256 x 256
# would not fit into the one request that sets it).
xprop -id "$window" -notype _NET_WM_ICON >"$tmp/icon.txt"
for size in 16 22 24 32 48 64 128; do
  grep -q "Icon ($size x $size)" "$tmp/icon.txt" || fail "window icon lacks $size x $size"
done
if command -v import >/dev/null; then
  sleep 1
  import -display "$display" -window root "$build/install-window-shot.png" 2>/dev/null || true
fi

# File/Convert from the keyboard converts the opened file into the output directory (the home
# directory by default), as after an Open. A key typed before the menu is up is lost: the item is
# chosen once the menu shows (a window of its own), and a slow machine gets two more tries.
shown() {
  { xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true; } | wc -l
}
for _ in 1 2 3; do
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  before=$(shown)
  xdotool key --clearmodifiers alt+f
  for _ in $(seq 1 100); do
    [ "$(shown)" -gt "$before" ] && break
    sleep 0.1
  done
  sleep 0.5  # a menu takes the keyboard a moment after it shows
  xdotool key c
  for _ in $(seq 1 200); do
    [ -s "$HOME/SAMPLE.TXT" ] && break
    sleep 0.1
  done
  [ -s "$HOME/SAMPLE.TXT" ] && break
  xdotool key Escape Escape
done
[ -s "$HOME/SAMPLE.TXT" ] || fail "File/Convert did not convert the file named on the command line"
"$bindir/veskor-convert" -o "$tmp/expected.TXT" "$tmp/docs/sample.html"
sleep 0.5
cmp -s "$HOME/SAMPLE.TXT" "$tmp/expected.TXT" || fail "the window's conversion differs from veskor-convert's"

# F1 shows the help from the installed collection: Qt Assistant starts, as a child of the
# program, on the collection found beside the program's directory.
collection=$tmp/dest/usr/local/share/veskor/veskor.qhc
[ -f "$collection" ] || fail "no help collection installed"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key F1
viewer=
for _ in $(seq 1 300); do
  for child in $(pgrep -P "$pid" || true); do
    if tr '\0' '\n' <"/proc/$child/cmdline" 2>/dev/null | grep -qxF -- "$collection"; then
      viewer=$child
    fi
  done
  [ -n "$viewer" ] && break
  sleep 0.1
done
[ -n "$viewer" ] || fail "F1 did not start the help viewer on $collection"

# Closed by the window manager, as a user closes it: the close query passes (nothing edited)
# and the options are stored, with the opened file's directory as the work directory.
sleep 1
wmctrl -i -c "$window"
status=0
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "veskor did not close"
for _ in $(seq 1 200); do
  kill -0 "$viewer" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$viewer" 2>/dev/null && fail "the help viewer outlived the program"
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { cat "$tmp/veskor.err" >&2; fail "veskor exited with $status"; }
ini=$XDG_CONFIG_HOME/veskor.INI
[ -f "$ini" ] || fail "no settings file after closing"
grep -qE "^WorkDir ?= ?$tmp/docs/\$" "$ini" || { cat "$ini" >&2; fail "the file named was not opened"; }
# A name the open dialog would not have offered (missing, a directory) gives the error box and
# leaves the work directory alone; the window goes on and closes as usual.
mkdir -p "$tmp/docs/folder.html"
for bad in "$tmp/missing/page.html" "$tmp/docs/folder.html"; do
  rm -f "$ini"
  "$bindir/veskor" "$bad" 2>"$tmp/veskor.err" &
  pid=$!
  cleanup_steps+=("kill $pid 2>/dev/null")
  box=
  for _ in $(seq 1 300); do
    box=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Error$' 2>/dev/null | head -n 1 || true)
    [ -n "$box" ] && break
    kill -0 "$pid" 2>/dev/null || fail "veskor $bad ended"
    sleep 0.1
  done
  [ -n "$box" ] || fail "no error box for $bad"
  # Closing the box answers it as its only button does; asked again until the window manager,
  # which may not have taken the box on yet, has closed it.
  main=
  for _ in $(seq 1 50); do
    main=$(xdotool search --all --pid "$pid" --name '^VESKOR' 2>/dev/null | head -n 1 || true)
    xdotool search --all --onlyvisible --pid "$pid" --name '^Error$' >/dev/null 2>&1 || break
    wmctrl -i -c "$box" 2>/dev/null || true
    sleep 0.2
  done
  xdotool search --all --onlyvisible --pid "$pid" --name '^Error$' >/dev/null 2>&1 && fail "the error box stayed"
  [ -n "$main" ] || fail "no main window after the error for $bad"
  wmctrl -i -c "$main"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "veskor $bad exited with $status"
  grep -qE "^WorkDir ?= ?$HOME/\$" "$ini" || { cat "$ini" >&2; fail "$bad changed the work directory"; }
done
echo "window test passed on $display"
