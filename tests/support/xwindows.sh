# Shell functions the real-window test scripts share. A script sets $work (its temporary
# directory) and the array pids (what its cleanup kills) before it calls start_display.
# The waits are long: the suite runs many tests at once on a loaded machine.

# Skips the test (exit 77) unless every tool named is installed.
require_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
}

# Starts a private Xvfb with openbox on a display no one uses and exports DISPLAY; sets display
# and xvfb_pid. Skips the test (exit 77) where no display can start.
start_display() {
  display=""
  for _ in $(seq 1 50); do
    local n=$((50 + RANDOM % 900))
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
      display=:$n
      break
    fi
  done
  if [[ -z $display ]]; then
    echo "SKIP: no free display"
    exit 77
  fi
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  export DISPLAY=$display
  for _ in $(seq 1 200); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! xdotool getdisplaygeometry >/dev/null 2>&1; then
    echo "SKIP: Xvfb did not start"
    exit 77
  fi
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
}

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
