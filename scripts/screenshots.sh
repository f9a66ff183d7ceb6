#!/usr/bin/env bash
# Makes the README's pictures from the real programs: the Linux desktop
# program on its own Xvfb, and the Windows program under Wine on its own Xvfb
# and in its own Wine prefix. Each is driven as a user would drive it:
# Wykres, Random, Start, a few seconds of steps, Stop and a click on one
# cell; the picture shows the main window with the "Parametry" dialog and the
# plot "Przebieg" beside it.
# Writes docs/images/linux.png and docs/images/windows.png; run it again
# whenever the look of either program changes, and commit the pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

jobs=$(nproc)
cmake -S . -B build-win32 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
cmake --build build-win32 -j"$jobs" --target vellomar
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVELLOMAR_WIN32_EXE="$PWD/build-win32/vellomar.exe"
cmake --build build -j"$jobs" --target vellomar

repo=$PWD
images=$repo/docs/images
mkdir -p "$images"
work=$(mktemp -d)
xvfb_pid=
app_pid=

cleanup() {
  set +e
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -d "$work/prefix" ] && WINEPREFIX="$work/prefix" timeout 20 wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "screenshots: $*" >&2
  cat "$work"/*.log >&2 2>/dev/null
  exit 1
}

# shellcheck source=../tests/e2e/x11_helpers.sh
source "$repo/tests/e2e/x11_helpers.sh"

# A display of its own: Xvfb picks a free number and writes it to descriptor 3.
start_display() {
  rm -f "$work/display"
  # Tall enough for the plot window below the main window.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_until 20 test -s "$work/display" || fail "Xvfb did not start"
  DISPLAY=":$(head -n 1 "$work/display")"
  export DISPLAY
  wait_until 10 xdpyinfo >/dev/null 2>&1 || fail "display $DISPLAY does not answer"
}

stop_display() {
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
}

# A digest of the main window's picture.
picture_digest() { import -window "$1" -depth 8 rgb:- | md5sum; }
picture_changed() { [ "$(picture_digest "$1")" != "$2" ]; }
picture_still() {
  local before
  before=$(picture_digest "$1")
  sleep 0.5
  [ "$(picture_digest "$1")" = "$before" ]
}
# True when the centre of lattice cell (0, 0), bottom left, has the colour RRGGBB.
first_cell_is() {
  local width height
  read -r width height < <(xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
  local mx=$((width / 20)) my=$((height / 20))
  local x=$((mx + (width - 2 * mx) / 40)) y=$((height - 1 - my - (height - 2 * my) / 40))
  [ "$(import -window "$1" -crop "1x1+$x+$y" -depth 8 rgb:- | od -An -tx1 | tr -d ' ')" = "$2" ]
}

# Drives the running program from the keyboard (the dialog's focus starts on
# Start; Wykres, the last tab stop, is one Shift+Tab back, and Random four
# tab stops on from there), then pictures it into $1. Each step
# waits for the picture it should change; the run between Start and Stop
# lasts a few seconds, so that the picture shows an evolved lattice.
drive_and_shoot() {
  wait_until 60 window_shown "Model Vellomar" || fail "no window \"Model Vellomar\""
  wait_until 20 window_shown Parametry || fail "no window \"Parametry\""
  local main dialog width height before
  main=$(window_id "Model Vellomar")
  dialog=$(window_id Parametry)
  wait_until 20 first_cell_is "$main" 0000ff || fail "the start-up lattice is not drawn"
  xdotool windowfocus --sync "$dialog"
  chord Shift_L Tab
  xdotool key space
  wait_until 20 window_shown Przebieg || fail "Wykres did not show the plot \"Przebieg\""
  local plot
  plot=$(xdotool search --onlyvisible --name "^Przebieg\$" | head -n 1)
  # The plot took the activation: a click on the dialog's empty lower left
  # corner gives it back (Wine sends keys to the active window), with the
  # focus still on Wykres.
  read -r width height < <(xwininfo -id "$dialog" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
  xdotool mousemove --window "$dialog" 8 $((height - 7)) click 1
  xdotool windowfocus --sync "$dialog"
  before=$(picture_digest "$main")
  xdotool key Tab Tab Tab Tab space
  wait_until 10 picture_changed "$main" "$before" || fail "Random did not change the picture"
  chord Shift_L Tab
  chord Shift_L Tab
  chord Shift_L Tab
  xdotool key space
  sleep 4
  xdotool key Tab space
  wait_until 10 picture_still "$main" || fail "Stop did not stop the picture"
  before=$(picture_digest "$main")
  # A click on cell (3, 5): the overlay names the last clicked cell.
  read -r width height < <(xwininfo -id "$main" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
  local mx=$((width / 20)) my=$((height / 20))
  local cw=$(((width - 2 * mx) / 20)) ch=$(((height - 2 * my) / 20))
  xdotool mousemove --window "$main" $((mx + 3 * cw + cw / 2)) $((height - 1 - my - 5 * ch - ch / 2)) click 1
  wait_until 10 picture_changed "$main" "$before" || fail "the click did not change the picture"
  import -window "$main" "$work/main.png"
  import -window "$dialog" "$work/dialog.png"
  import -window "$plot" "$work/plot.png"
  convert "$work/main.png" -size 16x1 xc:white "$work/dialog.png" -size 16x1 xc:white "$work/plot.png" \
    -background white -gravity North +append -strip "$work/picture.png"
  mv "$work/picture.png" "$1"
  echo "wrote $1"
}

# --- the Linux desktop program ---------------------------------------------------
start_display
(cd "$work" && exec env -u XDG_CURRENT_DESKTOP "$repo/build/vellomar") >"$work/linux.log" 2>&1 &
app_pid=$!
drive_and_shoot "$images/linux.png"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=
stop_display

# --- the Windows program under Wine -----------------------------------------------
start_display
export WINEPREFIX="$work/prefix" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all LC_ALL=C LANG=C
timeout 180 wineboot --init >"$work/wineboot.log" 2>&1 || fail "the Wine prefix could not be made"
# Debian's Wine does not find the fonts of its fonts-wine package by itself;
# in the prefix's font folder they give the dialog the font it asks for,
# MS Sans Serif, in place of a wider substitute.
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
(cd "$work" && exec wine "$repo/build-win32/vellomar.exe") >"$work/windows.log" 2>&1 &
app_pid=$!
drive_and_shoot "$images/windows.png"
