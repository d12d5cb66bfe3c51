# Shell functions the real-window test scripts share, sourced after they start their display.
# The waits are long: the suite runs many tests at once on a loaded machine.

# The id of the visible window whose title is exactly $1, waiting for it up to half a minute;
# empty if none came.
window() {
  local id=""
  for _ in $(seq 1 300); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [[ -n $id ]] && break
    sleep 0.1
  done
  echo "$id"
}

# Waits until the window titled $1 is gone; false after half a minute.
gone() {
  for _ in $(seq 1 300); do
    [[ -z $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true) ]] && return 0
    sleep 0.1
  done
  return 1
}

# Waits until the window manager has given the window $main the focus back (after a dialog), so
# that the next keys reach it; the script's own fail() reports it otherwise.
back_to_main() {
  for _ in $(seq 1 300); do
    [[ $(xdotool getactivewindow 2>/dev/null || true) == "$main" ]] && return 0
    sleep 0.1
  done
  fail "the main window did not get the focus back"
}
