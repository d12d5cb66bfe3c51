#!/usr/bin/env bash
# The text panes of the real program as a screen reader reads them: a private Xvfb with openbox,
# a session bus with the accessibility bus on it, the program driven by xdotool and read through
# AT-SPI with pyatspi (text_accessibility.py): the viewer's text, the editor's text after Convert,
# the selection after Find, the caret offset after a move.
# Usage: text_accessibility_window_test.sh PATH_OF_VESKOR. Exits 77 (skipped), saying why, when
# the tools are missing or the buses cannot start.
set -euo pipefail
program=$1
reader="$(dirname "$0")/text_accessibility.py"

# require_tools, start_display, window, gone and back_to_main: what the real-window scripts share.
source "$(dirname "$0")/../../support/xwindows.sh"
require_tools Xvfb openbox xdotool dbus-daemon
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "SKIP: pyatspi (python3-pyatspi) is not installed"
  exit 77
fi
launcher=""
for path in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [[ -x $path ]] && launcher=$path
done
if [[ -z $launcher ]]; then
  echo "SKIP: at-spi-bus-launcher (at-spi2-core) is not installed"
  exit 77
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- the program's output:"
  cat "$work/veskor.log" || true
  exit 1
}

start_display

# The session bus, and the accessibility bus its launcher starts on demand.
if ! bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 2>"$work/dbus.log"); then
  echo "SKIP: the session bus did not start: $(cat "$work/dbus.log")"
  exit 77
fi
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
pids+=("$(sed -n 2p <<<"$bus")")
"$launcher" >"$work/launcher.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 && break
  sleep 0.1
done
if ! dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
  org.a11y.Bus.GetAddress >/dev/null 2>&1; then
  echo "SKIP: the accessibility bus did not start: $(cat "$work/launcher.log")"
  exit 77
fi

# What the screen reader reads of pane $1 ($2: text, caret or selection): asks again for a
# while, since the program may still be working through the keys sent before.
expect_read() {
  local got=""
  for _ in $(seq 1 50); do
    got=$(/usr/bin/python3 "$reader" "$program_pid" "$1" "$2" 2>&1 || true)
    [[ $got == "$3" ]] && return 0
    sleep 0.2
  done
  fail "$4: AT-SPI reads the $2 of \"$1\" as '$got', not '$3'"
}

mkdir -p "$work/home/.config" "$work/run"
chmod 700 "$work/run"
printf '<html><body>\r\n<p>red fox one</p>\r\n<p>red fox two</p>\r\n</body></html>\r\n' \
  >"$work/home/page.htm"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run \
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 ASAN_OPTIONS=detect_leaks=0 \
  "$program" "$work/home/page.htm" >"$work/veskor.log" 2>&1 &
program_pid=$!
pids+=($!)

main=$(window "VESKOR 1.1")
[[ -n $main ]] || fail "the main window did not show"
xdotool windowactivate "$main" 2>/dev/null || true
back_to_main

# Convert: the editor's text is the converted file's.
xdotool key alt+f
sleep 0.5
xdotool key c
for _ in $(seq 1 300); do
  [[ -f $work/home/PAGE.TXT ]] && break
  sleep 0.1
done
[[ -f $work/home/PAGE.TXT ]] || fail "the page was not converted"
converted=$(tr -d '\r' <"$work/home/PAGE.TXT")
expect_read "Original File" text "$(tr -d '\r' <"$work/home/page.htm")" "the page opened"
expect_read "Converted File" text "$converted" "after Convert"

# Find "fox" (from the start, where the caret stands after Convert): the match is the
# selection, and the editor has the focus.
xdotool key ctrl+f
[[ -n $(window "Find") ]] || fail "Ctrl+F showed no Find dialog"
xdotool type --delay 20 fox
xdotool key Return
gone "Find" || fail "the Find dialog stayed open"
back_to_main
before=${converted%%fox*}
expect_read "Converted File" selection "${#before} $((${#before} + 3)) fox" "after Find"

# The caret to the start, then one line down and two characters right.
xdotool key ctrl+Home Down Right Right
line=$(sed -n 1p <<<"$converted")
expect_read "Converted File" caret "$((${#line} + 1 + 2))" "after Ctrl+Home, Down, Right, Right"

echo "PASS"
