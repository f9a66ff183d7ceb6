#!/usr/bin/env bash
# How the desktop program uses the processor: its CPU while stopped, then its
# steps per second and CPU while running at the default interval, on the
# start-up 20 x 20 lattice or on a side x side lattice filled at random with
# the given steps per frame, for the FLTK program on its own Xvfb or the
# Windows program under Wine on its own Xvfb and prefix (its wineserver's CPU
# shown beside it). Run it on a quiet machine; it is a measurement, no test.
#
# Usage: bench/desktop_rest.sh fltk build/vellomar [seconds [side steps-per-frame]]
#        bench/desktop_rest.sh wine build-win32/vellomar.exe [seconds [side steps-per-frame]]
set -euo pipefail

if [ $# -lt 2 ] || [ ! -f "$2" ] || [[ $1 != fltk && $1 != wine ]]; then
  echo "usage: $0 fltk|wine program [seconds]" >&2
  exit 2
fi
kind=$1
program=$(realpath "$2")
span=${3:-20}
side=${4:-}
per_frame=${5:-}
work=$(mktemp -d)
xvfb_pid=
app_pid=
server_pid=

export WINEPREFIX="$work/prefix" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all LC_ALL=C LANG=C
cleanup() {
  set +e
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ "$kind" = wine ] && [ -d "$WINEPREFIX" ] && timeout 20 wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=../tests/e2e/wine_helpers.sh
source "$(dirname "$0")/../tests/e2e/wine_helpers.sh"

start_display
if [ "$kind" = wine ]; then
  timeout 180 wineboot --init >/dev/null 2>&1 || fail "the Wine prefix could not be made"
  cd "$work"
  wine "$program" >/dev/null 2>&1 &
else
  "$program" >/dev/null 2>&1 &
fi
app_pid=$!
wait_until 60 window_exists Parametry || fail "no window \"Parametry\""
sleep 3
if [ "$kind" = wine ]; then
  for pid in $(pgrep -x wineserver64 || pgrep -x wineserver); do
    grep -qz "^WINEPREFIX=$WINEPREFIX\$" "/proc/$pid/environ" 2>/dev/null && server_pid=$pid
  done
fi

hz=$(getconf CLK_TCK)
ticks() { if [ -n "$1" ]; then awk '{ print $14 + $15 }' "/proc/$1/stat"; else echo 0; fi; }
percent() { echo "scale=2; 100 * $1 / $hz / $2" | bc -l; }

# Runs the command and tells the CPU it took of the program (and wineserver).
elapsed=0
measure() {
  local program0 server0 start program1 server1
  program0=$(ticks "$app_pid")
  server0=$(ticks "$server_pid")
  start=$(date +%s.%N)
  "$@"
  program1=$(ticks "$app_pid")
  server1=$(ticks "$server_pid")
  elapsed=$(echo "$(date +%s.%N) - $start" | bc -l)
  echo -n "CPU $(percent $((program1 - program0)) "$elapsed") % of a core"
  [ -n "$server_pid" ] && echo -n " (wineserver $(percent $((server1 - server0)) "$elapsed") %)"
  echo " over $(printf '%.1f' "$elapsed") s"
}

# The dialog's items in pixels: 6 per 4 units across, 13 per 8 down.
click_units() { xdotool mousemove --window "$(window_id Parametry)" $(($1 * 6 / 4)) $(($2 * 13 / 8)) click 1; }
run_fltk() { click_units 24 214; sleep "$span"; click_units 64 214; }
run_wine() { press Start; sleep "$span"; press Stop; }
read_count() {
  if [ "$kind" = wine ]; then
    read_field StepCount
  else
    printf 'no copy' | xclip -selection clipboard
    click_units 40 185
    xdotool key ctrl+a ctrl+c
    wait_until 5 clipboard_filled || fail "the step count could not be copied"
    field=$(xclip -o -selection clipboard)
  fi
}

# The FLTK fields by click and select-all, the Windows ones by Tab.
type_field() {
  if [ "$kind" = wine ]; then
    type_into "$1" "$4"
  else
    click_units "$2" "$3"
    xdotool key ctrl+a
    xdotool type --delay 20 "$4"
  fi
}
if [ -n "$side" ]; then
  type_field W 44 25 "$side"
  type_field H 95 25 "$side"
  type_field StepsPerFrame 35 242 "$per_frame"
  if [ "$kind" = wine ]; then press Random; else click_units 29 78; fi
  sleep 2
fi

echo -n "stopped: "
measure sleep "$span"
echo -n "running: "
measure "run_$kind"
sleep 0.5
read_count
echo "running: $field steps, $(echo "scale=1; $field / $elapsed" | bc -l) steps/s"
