#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Usage: scripts/deps.sh [extra-package...]
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config   # compiler and build tools
  clang libclang-rt-14-dev           # the second compiler, and libFuzzer with its sanitizers
  clang-tidy clang-format            # the static checks and the formatting check of CI
  libgtest-dev libgmock-dev          # GoogleTest for the test suite
  libbenchmark-dev                   # Google Benchmark for bench/
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-multimedia-dev libgl-dev  # Qt 6 Widgets, Help, Multimedia
  libqt6sql6-sqlite                  # Qt Help reads its collections through SQLite
  libxcb1-dev                        # the dialogs' frame requests to the window manager
  assistant-qt6                      # Qt Assistant, the viewer that shows the program's help
  libsimpleini-dev                   # the ini library under the settings file
  fonts-liberation                   # Liberation Mono, the fixed font of the text panes
  fonts-unifont fonts-lohit-deva     # what Liberation Mono lacks: every script of the basic
                                     # plane on a grid of cells, and Devanagari's conjuncts
  libicu-dev                         # ICU: characters, widths and break rules of UTF-8 text,
                                     # in the text panes and for --width
  xvfb xauth                         # a display for the program on machines without one
  openbox xdotool wmctrl x11-apps x11-utils  # the real-window tests: window manager, keys,
                                     # window list, xwd, xprop and xwininfo
  xclip                              # the clipboard read back in the real-window search test
  weston qt6-wayland                 # a headless Wayland compositor and Qt's Wayland client plugin,
                                     # for the tests of the program as a Wayland client
  python3-pyatspi at-spi2-core dbus-x11  # the screen-reader test: AT-SPI read through pyatspi on a
                                     # private session bus
  poppler-utils                      # pdftotext, to read printed output back in tests
  cups printer-driver-cups-pdf       # a private print server with a PDF queue for one test
  time                               # /usr/bin/time -v for the peak-memory check
  python3                            # scripts/check_includes.py, the include-graph check
  help2man                           # the manual page veskor-convert(1), made from --help
  man-db bsdextrautils file          # the install tests read the manual pages and the icons
  desktop-file-utils appstream       # desktop-file-validate and appstreamcli for the install test
  dpkg-dev lintian                   # dpkg-shlibdeps for the package; lintian checks it
  parallel rsync openssh-server openssh-client  # the batch recipe across machines, run for real
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "Missing packages (${missing[*]}) and no root rights or sudo to install them." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
