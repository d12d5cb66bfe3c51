#!/usr/bin/env bash
# What reaches the real program from outside its window, in a real window (a private Xvfb with
# openbox, driven by xdotool): a Save As onto a FIFO that no process reads is refused while the
# window goes on; SIGTERM and SIGHUP, and then the display's loss, end the program with its
# unsaved text kept in a private recovery file and its work directory removed; a later start
# names the kept file.
# Usage: outside_window_test.sh PATH_OF_VESKOR. Exits 77 (skipped) when the tools are missing.
set -euo pipefail
program=$1

# require_tools, start_display, window and gone: what the real-window scripts share.
source "$(dirname "$0")/../../support/xwindows.sh"
require_tools Xvfb openbox xdotool

work=$(mktemp -d)
pids=()
program_pid=""
cleanup() {
  # A program that hangs in the kernel ends only by SIGKILL.
  if [[ -n $program_pid ]]; then
    kill -KILL "$program_pid" 2>/dev/null || true
  fi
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


# Waits until the window $1 has the focus, so that the next keys reach it.
focused() {
  for _ in $(seq 1 300); do
    [[ $(xdotool getactivewindow 2>/dev/null || true) == "$1" ]] && return 0
    sleep 0.1
  done
  fail "window $1 did not get the focus"
}

# The number of the program's windows on the screen (menus open as windows of their own).
shown() {
  xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | wc -l
}
# Opens a menu of the menu bar with Alt+$1 and chooses its item by the access key $2.
menu() {
  local base
  base=$(shown)
  xdotool key "alt+$1"
  for _ in $(seq 1 200); do
    [[ $(shown) -gt $base ]] && break
    sleep 0.1
  done
  sleep 0.5
  xdotool key "$2"
}

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_STATE_HOME=$work/state
export XDG_RUNTIME_DIR=$work/run TMPDIR=$work/tmp
mkdir -p "$HOME/.config" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Starts the program on page $1 (in the home), converts it and types $2 into the editor.
start_and_edit() {
  printf '<html><body>\r\n<p>Hello &amp; welcome</p>\r\n</body></html>\r\n' >"$HOME/$1.htm"
  ASAN_OPTIONS=detect_leaks=0 "$program" "$HOME/$1.htm" >"$work/veskor.log" 2>&1 &
  program_pid=$!
  main=$(window "VESKOR 1.1")
  [[ -n $main ]] || fail "the main window did not show"
  xdotool windowactivate "$main" 2>/dev/null || true
  focused "$main"
  for _ in $(seq 1 300); do
    [[ $(xdotool getwindowname "$main") == "VESKOR 1.1" && -d $(echo "$TMPDIR"/veskor-*) ]] && break
    sleep 0.1
  done
  menu f c
  local out
  out=$HOME/$(echo "$1" | tr '[:lower:]' '[:upper:]').TXT
  for _ in $(seq 1 300); do
    [[ -f $out ]] && break
    sleep 0.1
  done
  [[ -f $out ]] || fail "$1 was not converted"
  sleep 0.5
  xdotool mousemove --window "$main" 200 260 click 1
  sleep 0.3
  xdotool type --delay 20 "$2"
  sleep 0.5
}

# Sends signal $1 to the program and checks that it ends by it (status $2), leaving no work
# directory and the text typed, $3, in the recovery file $4.
end_and_check() {
  kill "-$1" "$program_pid" 2>/dev/null || true
  local status=0
  wait "$program_pid" || status=$?
  [[ $status -eq $2 ]] || fail "ended by $1 with status $status, not $2"
  local left
  left=$(find "$TMPDIR" -maxdepth 1 -name 'veskor-*' | wc -l)
  [[ $left -eq 0 ]] || fail "after $1 the work directory is still there"
  [[ -f $XDG_STATE_HOME/veskor/$4 ]] || fail "after $1 there is no recovery file $4"
  [[ $(stat -c %a "$XDG_STATE_HOME/veskor/$4") == 600 ]] || fail "the recovery file is not 0600"
  grep -q "$3" "$XDG_STATE_HOME/veskor/$4" || fail "the recovery file does not hold '$3'"
  grep -q "kept in $XDG_STATE_HOME/veskor/$4" "$work/veskor.log" ||
    fail "the program did not say where the text is kept"
}

start_display

# Save As onto a FIFO that no process reads: an error box, and the window goes on.
start_and_edit page typedbeforeterm
mkfifo "$HOME/fifo.txt"
menu f a
save=$(window "Save As")
[[ -n $save ]] || fail "the Save As dialog did not show"
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 10 "$HOME/fifo.txt"
xdotool key Return
# The file dialog asks whether to replace the existing file.
sleep 1
xdotool key alt+y
error=$(window "Error")
[[ -n $error ]] || fail "a Save As onto a FIFO without a reader showed no error (the window hangs)"
xdotool key Return
gone "Error" || fail "the error box stayed"
focused "$main"
# The window still answers: its File menu opens and closes.
base=$(shown)
xdotool key alt+f
for _ in $(seq 1 200); do
  [[ $(shown) -gt $base ]] && break
  sleep 0.1
done
[[ $(shown) -gt $base ]] || fail "the window does not answer after the refused save"
xdotool key Escape
sleep 0.5

end_and_check TERM 143 typedbeforeterm PAGE.TXT

# The next start names the kept file.
ASAN_OPTIONS=detect_leaks=0 "$program" >"$work/veskor.log" 2>&1 &
program_pid=$!
info=$(window "Information")
[[ -n $info ]] || fail "the next start did not name the kept text"
xdotool windowactivate "$info" 2>/dev/null || true
focused "$info"
xdotool key Return
gone "Information" || fail "the box naming the kept text stayed"
kill "$program_pid"
wait "$program_pid" || true
mkdir "$work/moved"
mv "$XDG_STATE_HOME"/veskor/* "$work/moved/"

start_and_edit second typedbeforehangup
end_and_check HUP 129 typedbeforehangup SECOND.TXT
mv "$XDG_STATE_HOME"/veskor/* "$work/moved/"

# The display's loss: Qt's X11 platform ends the program with status 1.
start_and_edit third typedbeforeloss
kill "$xvfb_pid"
status=0
wait "$program_pid" || status=$?
[[ $status -eq 1 ]] || fail "the display's loss ended the program with status $status, not 1"
[[ $(find "$TMPDIR" -maxdepth 1 -name 'veskor-*' | wc -l) -eq 0 ]] ||
  fail "after the display's loss the work directory is still there"
grep -q typedbeforeloss "$XDG_STATE_HOME/veskor/THIRD.TXT" ||
  fail "after the display's loss the text is not kept"
echo "PASS"
