#!/usr/bin/env bash
# Find, Find next and the bookmarks of the real program in a real window: a private Xvfb with
# openbox, driven by xdotool, the selection read back from the clipboard with xclip.
# Usage: search_window_test.sh PATH_OF_VESKOR. Exits 77 (skipped) when the tools are missing.
set -euo pipefail
program=$1

# require_tools, start_display, window, gone and back_to_main: what the real-window scripts share.
source "$(dirname "$0")/../../support/xwindows.sh"
require_tools Xvfb openbox xdotool xclip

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

start_display

fail() {
  echo "FAIL: $*"
  import -window root "$work/failure.png" 2>/dev/null &&
    cp "$work/failure.png" "${TMPDIR:-/tmp}/search_window_failure.png" || true
  echo "--- the program's output:"
  cat "$work/veskor.log" || true
  exit 1
}

# Empties the clipboard (it holds "none" afterwards), copies the editor's selection and prints
# the clipboard. xclip takes the clipboard from a process of its own, a moment later: wait for
# it, or it could take the clipboard back after the copy.
copied() {
  # xclip stays behind as the clipboard's owner: it must not hold this function's output open.
  printf 'none' | xclip -selection clipboard >/dev/null 2>&1
  for _ in $(seq 1 50); do
    [[ $(xclip -o -selection clipboard 2>/dev/null) == none ]] && break
    sleep 0.1
  done
  xdotool key ctrl+c
  sleep 0.3
  xclip -o -selection clipboard
}

# The program may still be working through the keys sent before: ask again for a while.
expect_clip() {
  local got
  got=$(copied)
  for _ in $(seq 1 50); do
    [[ $got == "$1" ]] && return 0
    sleep 0.2
    got=$(xclip -o -selection clipboard)
  done
  fail "$2: the clipboard holds '$got', not '$1'"
}

mkdir -p "$work/home/.config" "$work/run"
chmod 700 "$work/run"
printf '<html><body>\r\n<p>red fox one</p>\r\n<p>red fox two</p>\r\n</body></html>\r\n' \
  >"$work/home/page.htm"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run \
  ASAN_OPTIONS=detect_leaks=0 "$program" >"$work/veskor.log" 2>&1 &
program_pid=$!
pids+=($!)

# The number of the program's windows on the screen (menus open as windows of their own).
shown() {
  xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | wc -l
}
# Waits until the program shows $1 windows.
shown_becomes() {
  for _ in $(seq 1 200); do
    [[ $(shown) -eq $1 ]] && return 0
    sleep 0.1
  done
  fail "the program shows $(shown) windows, not $1"
}
# Opens the popup menu with the Menu key and presses keys in it; each key but the last opens a
# submenu, and a key is sent only once its menu shows, so that none reaches the editor.
popup() {
  local base
  base=$(shown)
  xdotool key Menu
  shown_becomes $((base + 1))
  local open=1
  for key in "$@"; do
    sleep 0.5  # a menu takes the keyboard a moment after it shows
    xdotool key "$key"
    if [[ $key != "${!#}" ]]; then
      open=$((open + 1))
      shown_becomes $((base + open))
    fi
  done
  shown_becomes "$base"
}
# Opens a menu of the menu bar with Alt+$1 and chooses its item by the access key $2.
menu() {
  local base
  base=$(shown)
  xdotool key "alt+$1"
  shown_becomes $((base + 1))
  sleep 0.5
  xdotool key "$2"
}

main=$(window "VESKOR 1.1")
[[ -n $main ]] || fail "the main window did not show"
xdotool windowactivate "$main" 2>/dev/null || true
back_to_main

# Open and convert the page.
menu f o
[[ -n $(window "Open File ...") ]] || fail "the open dialog did not show"
xdotool type --delay 10 "$work/home/page.htm"
xdotool key Return
gone "Open File ..." || fail "the open dialog stayed"
sleep 0.5
xdotool windowactivate "$main" 2>/dev/null || true
back_to_main
menu f c
for _ in $(seq 1 300); do
  [[ -f $work/home/PAGE.TXT ]] && break
  sleep 0.1
done
[[ -f $work/home/PAGE.TXT ]] || fail "the page was not converted"
sleep 0.5

# Ctrl+F: the Find dialog; the found word is the selection.
xdotool key ctrl+f
find=$(window "Find")
[[ -n $find ]] || fail "Ctrl+F showed no Find dialog"
xdotool type --delay 20 fox
xdotool key Return
gone "Find" || fail "the Find dialog stayed open"
back_to_main
expect_clip "fox" "Find"
# The caret stands behind it: one step right, then to the end of the line.
xdotool key Right shift+End
expect_clip "one" "the caret after Find"

# F3: Find next from the caret.
xdotool key F3
sleep 0.3
expect_clip "fox" "F3"
xdotool key Right shift+End
expect_clip "two" "the caret after F3"

# A further F3: the not-found box, the selection kept.
xdotool key F3
info=$(window "Information")
[[ -n $info ]] || fail "no not-found box"
xdotool key Return
gone "Information" || fail "the not-found box stayed"
back_to_main
expect_clip "two" "the selection after the not-found box"

# The Search menu's Find next, backward after a cancelled Find that changed the direction.
xdotool key ctrl+f
[[ -n $(window "Find") ]] || fail "the Find dialog did not show again"
xdotool key alt+b
sleep 0.5  # the button's click shows for a moment
xdotool key Escape
gone "Find" || fail "Esc did not close the Find dialog"
back_to_main
xdotool key End
menu s n
expect_clip "fox" "Search > Find next, backward"

# Line 5 holds "red fox two", line 3 "red fox one".
line() {
  xdotool key ctrl+Home
  for _ in $(seq 2 "$1"); do xdotool key Down; done
  xdotool key Home
}
# Marker 5 set and gone to from the popup menu.
line 5
popup s 5
xdotool key ctrl+End
popup g 5
xdotool key shift+End
expect_clip "red fox two" "Go To Bookmark 5 after Set Bookmark 5"

# Marker 3 set and gone to by the keys.
line 3
xdotool key ctrl+shift+3
xdotool key ctrl+End
xdotool key ctrl+3
xdotool key shift+End
expect_clip "red fox one" "Ctrl+3 after Ctrl+Shift+3"

# F8 clears them all once the popup menu has seen a marker.
popup Escape
xdotool key F8
line 1
xdotool key ctrl+5 ctrl+3
xdotool key shift+End
expect_clip "none" "Ctrl+5 after F8 (the caret must stay on the empty first line)"

echo "PASS"
