#!/usr/bin/env bash
# End-to-end test of the Windows program under Wine, driven like a user would
# drive it: start-up picture, a click on a cell, a random 30 x 10 lattice,
# Start and Stop, Zapisz and Otworz through Wine's file choosers, and closing
# the main window; then, in a fresh program, the plot "Przebieg" and its
# saved series against the batch runner's. Runs on its own Xvfb display and
# its own Wine prefix, both made here and removed on exit; installs nothing
# (scripts/install-deps.sh does).
#
# Usage: tests/e2e/wine_e2e.sh path/to/vellomar.exe path/to/vellomar-batch
set -euo pipefail

if [ $# -ne 2 ] || [ ! -f "$1" ] || [ ! -x "$2" ]; then
  echo "usage: $0 path/to/vellomar.exe path/to/vellomar-batch" >&2
  exit 2
fi
exe=$(realpath "$1")
batch=$(realpath "$2")
work=$(mktemp -d)
xvfb_pid=
app_pid=

export WINEPREFIX="$work/prefix" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
# English choosers ("Save As", "Open") whatever the machine's locale.
export LC_ALL=C LANG=C

cleanup() {
  set +e
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -d "$WINEPREFIX" ] && timeout 20 wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=wine_helpers.sh
source "$(dirname "$0")/wine_helpers.sh"
# shellcheck source=series_helpers.sh
source "$(dirname "$0")/series_helpers.sh"

# --- the test ---------------------------------------------------------------

start_display
timeout 180 wineboot --init >"$work/wineboot.log" 2>&1 || fail "the Wine prefix could not be made"

cd "$work"
wine "$exe" >"$work/program.log" 2>&1 &
app_pid=$!
wait_until 60 window_shown "Model Vellomar" || fail "no window \"Model Vellomar\""
wait_until 20 window_shown Parametry || fail "no window \"Parametry\""
pass "the windows Model Vellomar and Parametry appear"

# Start-up: a 20 x 20 lattice of zeros, all blue.
wait_until 10 shows 20 20 "$(repeat 0 400)" || fail "the start-up picture is no blue 20 x 20 grid on black"
pass "the start-up picture is a blue 20 x 20 grid on black"

# A click on cell (3, 5) turns it red and changes the overlay text.
read -r width height < <(window_size "$(window_id "Model Vellomar")")
cell_width=$(((width - 2 * (width / 20)) / 20))
cell_height=$(((height - 2 * (height / 20)) / 20))
overlay_before=$(overlay_digest)
click_main $((width / 20 + 3 * cell_width + cell_width / 2)) \
  $((height - 1 - (height / 20 + 5 * cell_height + cell_height / 2)))
expected=$(repeat 0 400)
at=$(((19 - 5) * 20 + 3))
expected="${expected:0:at}1${expected:at+1}"
wait_until 10 shows 20 20 "$expected" || fail "the click did not turn cell (3, 5) red and only that"
[ "$(overlay_digest)" != "$overlay_before" ] || fail "the overlay text did not change after the click"
[ "$(overlay_gaps)" = 3 ] || fail "the overlay text \"i: 3, j: 5\" shows $(overlay_gaps) spaces, not 3"
pass "a click turns its cell red and changes the overlay to \"i: 3, j: 5\", spaces and all"

# W = 30, H = 10 and Random: a 30 x 10 lattice of red and blue cells.
activate_dialog
type_into W 30
type_into H 10
press Random
shows_red_and_blue() {
  random_grid=$(main_grid 30 10)
  [[ $random_grid =~ ^[01]{300}$ && $random_grid == *0* && $random_grid == *1* ]]
}
wait_until 10 shows_red_and_blue || fail "Random did not show a 30 x 10 grid of red and blue: $random_grid"
pass "Random shows a 30 x 10 grid of red and blue"

# Zapisz: the file holds that lattice in the file format. The expected bytes
# are kept in a file: a wait compares them again and again, which a pipe
# would give only once.
expected="$work/expected.txt"
{
  printf 'W = 30, H = 10\r\n'
  for ((row = 0; row < 10; ++row)); do
    for ((column = 0; column < 30; ++column)); do printf '%s ' "${random_grid:row*30+column:1}"; done
    printf '\r\n'
  done
} >"$expected"
saved="$work/saved.spn"
press Zapisz
choose_file "Save As" "$saved"
wait_until 10 file_holds "$saved" "$expected" || {
  [ -s "$saved" ] || fail "Zapisz wrote no file"
  fail "the saved file's bytes are not those of the lattice shown"
}
pass "Zapisz writes the lattice shown, in the file format"

# Answers the chooser's question whether to replace a file (Wine titles it
# "Error"): Return takes Yes.
confirm_replace() {
  wait_until 10 window_shown Error || fail "no question whether to replace $1"
  xdotool key Return
  wait_until 20 window_gone "Save As" || fail "the Save As chooser did not close after Yes for $1"
}

# Zapisz over a symbolic link writes the file it leads to; the link stays.
printf 'old' >"$work/real.spn"
ln -s real.spn "$work/link.spn"
press Zapisz
choose_file_keep_open "Save As" "$work/link.spn"
confirm_replace link.spn
back_to_dialog
wait_until 10 file_holds "$work/real.spn" "$expected" || fail "Zapisz through a link: the file it leads to was not written"
[ -L "$work/link.spn" ] || fail "Zapisz through a link replaced the link by a file"
pass "Zapisz through a symbolic link writes the file it leads to and keeps the link"

# Zapisz over a read-only file is refused with "Blad zapisu pliku"; the file stays.
printf 'old' >"$work/readonly.spn"
chmod 0444 "$work/readonly.spn"
press Zapisz
choose_file_keep_open "Save As" "$work/readonly.spn"
confirm_replace readonly.spn
message_about_readonly() { xdotool search --onlyvisible --name 'readonly\.spn$' >/dev/null 2>&1; }
no_message_about_readonly() { ! message_about_readonly; }
wait_until 10 message_about_readonly || fail "Zapisz over a read-only file: no message"
xdotool key Return
wait_until 10 no_message_about_readonly || fail "the message about the read-only file stays open"
back_to_dialog
[ "$(cat "$work/readonly.spn")" = old ] || fail "Zapisz replaced a read-only file"
pass "Zapisz over a read-only file is refused and keeps the file"

# A path as long as Windows takes (259 characters) saves.
windows_folder="Z:${work//\//\\}\\"
long_name=$(repeat l $((259 - ${#windows_folder} - 4))).spn
press Zapisz
choose_file "Save As" "$work/$long_name"
wait_until 10 file_holds "$work/$long_name" "$expected" || fail "Zapisz of a 259-character path wrote no file"
pass "Zapisz saves a path of 259 characters"

# Start makes the step count grow, Stop freezes it.
press Start
sleep 1
press Stop
read_field StepCount
first_count=$field
sleep 1
read_field StepCount
[ "$field" = "$first_count" ] || fail "the step count moved after Stop"
press Start
sleep 1
press Stop
read_field StepCount
second_count=$field
[[ $first_count =~ ^[0-9]+$ && $second_count =~ ^[0-9]+$ ]] || fail "the step count reads $first_count, $second_count"
((first_count > 0 && second_count > first_count)) || fail "the step count did not grow: $first_count, $second_count"
pass "Start makes the step count grow ($first_count, then $second_count), Stop freezes it"

# Steps per frame, 1 at start: with 1000, Start makes the lattice evolve by
# thousands of steps a second, and Stop freezes the count and the picture.
read_field StepsPerFrame
[ "$field" = 1 ] || fail "the steps per frame field shows \"$field\" at start, not 1"
type_into StepsPerFrame 1000
grid_before=$(main_grid 30 10)
press Start
sleep 1
press Stop
read_field StepCount
frames_count=$field
grid_stopped=$(main_grid 30 10)
sleep 1
read_field StepCount
[ "$field" = "$frames_count" ] || fail "the step count moved after Stop with 1000 steps a frame"
[ "$(main_grid 30 10)" = "$grid_stopped" ] || fail "the picture moved after Stop with 1000 steps a frame"
[[ $grid_stopped =~ ^[01]{300}$ && $grid_stopped != "$grid_before" ]] || fail "1000 steps a frame left the lattice as it was"
((frames_count >= second_count + 1000)) || fail "1000 steps a frame took only $((frames_count - second_count)) steps"
pass "1000 steps a frame make the lattice evolve ($second_count, then $frames_count steps), Stop freezes it"

# Otworz: a prepared 3 x 2 file; the picture and the W and H fields follow.
opened="$work/prepared.spn"
printf 'W = 3, H = 2\r\n1 0 0 \r\n0 1 1 \r\n' >"$opened"
press Otworz
choose_file Open "$opened"
wait_until 10 shows 3 2 100011 || fail "the opened 3 x 2 lattice is not shown"
read_field W
shown_width=$field
read_field H
[ "$shown_width $field" = "3 2" ] || fail "the W and H fields show $shown_width and $field, not 3 and 2"
pass "Otworz shows the opened 3 x 2 lattice, and W and H follow"

# Closing the main window (Alt+F4) ends the program with exit code 0. The
# click in the top-left margin makes the window active, which the dialog's
# title bar shows, and flips no cell.
click_main 1 1
wait_until 10 dialog_is inactive || fail "a click on the main window did not make it active"
chord Alt_L F4
wait_until 20 program_ended || fail "the program did not end after the main window was closed"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "the program ended with exit code $status"
pass "closing the main window ends the program with exit code 0"

# The plot "Przebieg", in a fresh program, whose Random starts from the
# generator's first state: closed at start-up, opened by Wykres; after
# frames of 1000 steps and Stop, "Zapisz CSV" (the button in the plot's
# lower left corner) saves rows that are the batch runner's at the same steps.
wine "$exe" >"$work/program.log" 2>&1 &
app_pid=$!
wait_until 60 window_shown Parametry || fail "no window \"Parametry\" in the second run"
window_shown Przebieg && fail "the plot window is shown at start-up"
focus=0
activate_dialog
press Random
press Wykres
wait_until 20 window_shown Przebieg || fail "Wykres: no window \"Przebieg\""
activate_dialog
type_into StepsPerFrame 1000
press Start
sleep 1
press Stop
read_field StepCount
((field >= 3000)) || fail "the run with the plot stopped at $field steps, not 3000 or more"
xdotool mousemove --window "$(window_id Przebieg)" 110 342 click 1
choose_file_keep_open "Save As" "$work/series"
wait_until 20 window_gone "Save As" || fail "the Save As chooser of Zapisz CSV did not close"
wait_until 10 series_matches_batch "$work/series.csv" "$batch" 20 "$work" ||
  fail "Zapisz CSV: series.csv is not the batch runner's rows at the same steps"
pass "Wykres shows Przebieg; its saved series ($(($(wc -l <"$work/series.csv") - 1)) rows to step $field) is the batch runner's"

click_main 1 1
wait_until 10 dialog_is inactive || fail "a click on the main window did not make it active"
chord Alt_L F4
wait_until 20 program_ended || fail "the program with the plot did not end after the main window was closed"
wait "$app_pid"
app_pid=
pass "closing the main window ends the program with the plot window open"
