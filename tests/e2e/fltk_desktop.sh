#!/usr/bin/env bash
# End-to-end test of the Linux desktop program: the real binary on its own
# Xvfb, driven by xdotool as a user would drive it, judged by the pixels of
# its windows (captured with ImageMagick) and by the files it writes.
# Usage: fltk_desktop.sh <vellomar binary> <x11_close_window helper> <vellomar-batch binary>
set -euo pipefail

program=$(realpath "$1")
close_window=$(realpath "$2")
batch=$(realpath "$3")
work=$(mktemp -d)
xvfb_pid=
program_pid=

cleanup() {
  # A kill of a program that has already died fails; the rest must still run.
  set +e
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# shellcheck source=x11_helpers.sh
source "$(dirname "$0")/x11_helpers.sh"
# shellcheck source=series_helpers.sh
source "$(dirname "$0")/series_helpers.sh"

start_xvfb() {
  local n
  for n in $(seq 40 99); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    if wait_until 10 xdpyinfo >/dev/null 2>&1; then
      return 0
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  done
  fail "no free display for Xvfb"
}

window_gone() { ! window_shown "$1"; }

changed_from() { [ "$(item_sum steps)" != "$1" ]; }
steps_still() {
  local before
  before=$(item_sum steps)
  sleep 0.5
  [ "$(item_sum steps)" = "$before" ]
}


# --- the dialog's template, in dialog units, turned into pixels ------------

across() { echo $(((($1 * 12) + 4) / 8)); }   # x * 6 / 4, rounded
down() { echo $(((($1 * 26) + 8) / 16)); }    # y * 13 / 8, rounded

declare -A item=(
  [start]="7 207 35 14" [stop]="47 207 35 14" [reset]="85 207 35 14"
  [random]="11 71 37 14" [save]="76 107 38 14" [open]="36 107 36 14"
  [width]="30 19 28 12" [height]="80 19 31 12" [file]="36 91 78 12"
  [steps]="13 179 55 13" [per_frame]="13 236 44 13" [rate]="62 236 52 13"
  [fill]="9 266 100 10" [periodic]="9 278 100 10" [plot]="7 292 38 14"
)

# x y width height of an item in the dialog's client area, in pixels.
item_rect() {
  local x y w h
  read -r x y w h <<<"${item[$1]}"
  echo "$(across "$x") $(down "$y") $(across "$w") $(down "$h")"
}

click_item() {
  local x y w h
  read -r x y w h <<<"$(item_rect "$1")"
  xdotool mousemove --window "$dialog" $((x + w / 2)) $((y + h / 2)) click 1
}

# The text of an editable field into $field, copied through the clipboard
# once the copy has replaced the clipboard's marker.
read_field() {
  mark_clipboard
  xdotool windowfocus --sync "$dialog"
  click_item "$1"
  xdotool key ctrl+a ctrl+c
  wait_until 5 clipboard_copied || fail "field $1 could not be copied"
  field=$(clipboard_text)
}

# Replaces the text of a field by typing.
type_into() {
  xdotool windowfocus --sync "$dialog"
  click_item "$1"
  xdotool key ctrl+a
  xdotool type --delay 20 "$2"
}

# --- pixels ------------------------------------------------------------------

shoot() { import -window "$1" "$2"; }

# A checksum of a rectangle of the picture.
region_sum() { convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 rgb:- | md5sum | cut -d' ' -f1; }

item_sum() {
  shoot "$dialog" "$work/dialog.png"
  # shellcheck disable=SC2046
  region_sum "$work/dialog.png" $(item_rect "$1")
}

# The overlay's strip: the bottom margin under the grid.
overlay_sum() {
  shoot "$main" "$work/overlay.png"
  region_sum "$work/overlay.png" 0 $((client_h - client_h / 20)) "$client_w" $((client_h / 20))
}

# Reads "x y expected" lines (expected: a colour as RRGGBB, or "lattice" for
# red or blue) and checks them against the picture. With a third argument
# "both", red and blue must each appear among the "lattice" points.
pixels_match() {
  local picture=$1 points=$2 need_both=${3:-}
  convert "$picture" -depth 8 txt:- | awk -v need_both="$need_both" '
    FNR == NR { want[$1 "," $2] = $3; next }
    /^#/ { next }
    {
      key = $1; sub(":", "", key)
      if (!(key in want)) next
      colour = toupper(substr($3, 2, 6))
      expected = want[key]
      if (expected == "lattice") {
        if (colour == "FF0000") red++; else if (colour == "0000FF") blue++; else bad++
      } else if (colour != expected) bad++
    }
    END { exit !(bad == 0 && (need_both == "" || (red > 0 && blue > 0))) }
  ' "$points" -
}

# The W x H lattice as it is drawn in the client area: the centre of every
# cell red when it is listed in $4 ("i,j ...", or "random" for any of red and
# blue with both present) and blue otherwise, and the corner of every slot black.
grid_points() {
  local w=$1 h=$2 ones=" $3 " i j
  local mx=$((client_w / 20)) my=$((client_h / 20))
  local cw=$(((client_w - 2 * mx) / w)) ch=$(((client_h - 2 * my) / h))
  for ((i = 0; i < w; i++)); do
    for ((j = 0; j < h; j++)); do
      local colour=0000FF
      [[ $ones == " random " ]] && colour=lattice
      [[ $ones == *" $i,$j "* ]] && colour=FF0000
      echo "$((mx + i * cw + cw / 2)) $((client_h - 1 - my - j * ch - ch / 2)) $colour"
      echo "$((mx + i * cw)) $((client_h - 1 - my - j * ch)) 000000"
    done
  done
}

grid_shows() {
  grid_points "$1" "$2" "$3" >"$work/points"
  shoot "$main" "$work/main.png"
  local both=
  [ "$3" = random ] && both=both
  pixels_match "$work/main.png" "$work/points" "$both"
}

expect_grid() {
  wait_until 10 grid_shows "$@" || fail "$4: the main window does not show the ${1}x$2 lattice with red at '$3'"
}

# --- lattice files -----------------------------------------------------------

# The ".spn" text of a W x H lattice whose cells "i,j ..." hold 1.
spn_text() {
  local w=$1 h=$2 ones=" $3 " i j
  printf 'W = %d, H = %d\r\n' "$w" "$h"
  for ((j = h - 1; j >= 0; j--)); do
    for ((i = 0; i < w; i++)); do
      if [[ $ones == *" $i,$j "* ]]; then printf '1 '; else printf '0 '; fi
    done
    printf '\r\n'
  done
}

# Names a file in a chooser as a keyboard user would: the path is typed into
# the dialog's file field (which the program never reads) and pasted into
# the chooser's name field, where typing would set off its name completion.
choose_file() {
  local title=$1 path=$2 button=$3
  type_into file "$path"
  xdotool key ctrl+a ctrl+c
  click_item "$button"
  wait_until 10 window_shown "$title" || fail "no chooser \"$title\""
  xdotool windowfocus --sync "$(window_id "$title")"
  xdotool key ctrl+a ctrl+v Return
}

# Answers a question or message window with Enter (Yes, or OK).
answer() {
  wait_until 10 window_shown "$1" || fail "no window \"$1\""
  xdotool windowfocus --sync "$(window_id "$1")"
  xdotool key Return
  wait_until 10 window_gone "$1" || fail "\"$1\" stays open"
}

file_holds() { [ -f "$1" ] && cmp -s "$1" "$2"; }

# --- the program ---------------------------------------------------------------

start_xvfb
(cd "$work" && exec env -u XDG_CURRENT_DESKTOP "$program") &
program_pid=$!

wait_until 20 window_shown "Model Vellomar" || fail "no main window titled \"Model Vellomar\""
wait_until 10 window_shown "Parametry" || fail "no dialog titled \"Parametry\""
main=$(window_id "Model Vellomar")
dialog=$(window_id "Parametry")
read -r client_w client_h <<<"$(xdotool getwindowgeometry "$main" | awk '/Geometry/ { sub("x", " ", $2); print $2 }')"
echo "client area ${client_w}x$client_h"

expect_grid 20 20 "" "start-up"
overlay_start=$(overlay_sum)
shoot "$main" "$work/main.png"
white=$(convert "$work/main.png" -crop "$((client_w / 2))x$((client_h / 20))+0+$((client_h - client_h / 20))" \
  -depth 8 txt:- | grep -c '#FFFFFF' || true)
[ "$white" -gt 0 ] || fail "no white overlay text in the lower left corner"
width_start=$(item_sum width)
height_start=$(item_sum height)
steps_start=$(item_sum steps)

# Escape, the close box and Enter in a field leave the dialog open and change nothing.
for request in escape close enter; do
  xdotool windowfocus --sync "$dialog"
  case $request in
    escape) xdotool key Escape ;;
    close) "$close_window" "$dialog" ;;
    enter) click_item width && xdotool key Return ;;
  esac
  sleep 0.5
  window_shown "Parametry" || fail "$request closed the dialog"
done
expect_grid 20 20 "" "after Escape, close and Enter"

# Each click turns exactly its cell red and shows its column and row.
declare -A overlay_after
red=
for cell in 3,5 5,3 0,0; do
  i=${cell%,*} j=${cell#*,}
  mx=$((client_w / 20)) my=$((client_h / 20))
  cw=$(((client_w - 2 * mx) / 20)) ch=$(((client_h - 2 * my) / 20))
  xdotool mousemove --window "$main" $((mx + i * cw + cw / 2)) $((client_h - 1 - my - j * ch - ch / 2)) click 1
  red="$red $cell"
  expect_grid 20 20 "$red" "click on $cell"
  overlay_after[$cell]=$(overlay_sum)
done
[ "${overlay_after[3,5]}" != "$overlay_start" ] || fail "the overlay still shows 0, 0 after a click on 3, 5"
[ "${overlay_after[5,3]}" != "${overlay_after[3,5]}" ] || fail "the overlay shows the same for 3, 5 and 5, 3"
[ "${overlay_after[0,0]}" = "$overlay_start" ] || fail "the overlay after a click on 0, 0 differs from 0, 0 at start-up"

# The plot "Przebieg": closed at start-up, opened by Wykres, hidden by its
# close box and shown again. After Random on the fresh generator, the box
# "Brzegi periodyczne" ticked, frames of 1000 steps, Stop and "Zapisz CSV",
# every saved row is the batch runner's on periodic edges for the same start
# at the same step (the other end-to-end tests save a series on open edges).
window_shown "Przebieg" && fail "the plot window is shown at start-up"
click_item plot
wait_until 10 window_shown "Przebieg" || fail "Wykres: no window \"Przebieg\""
plot=$(window_id "Przebieg")
"$close_window" "$plot"
wait_until 10 window_gone "Przebieg" || fail "the plot window's close box does not hide it"
window_shown "Model Vellomar" || fail "closing the plot window closed the main window"
click_item plot
wait_until 10 window_shown "Przebieg" || fail "Wykres after the close box: the plot window does not show again"
# Shown again, the window is a new X window.
plot=$(xdotool search --onlyvisible --name "^Przebieg\$" | head -n 1)
click_item random
type_into per_frame 1000
click_item periodic
steps_fresh=$(item_sum steps)
click_item start
# Three frames of 1000 steps at least: the count shown changes three times.
steps_seen=$steps_fresh
for frame in 1 2 3; do
  wait_until 10 changed_from "$steps_seen" || fail "Start with the plot shown: the step count stops after $((frame - 1)) more frames"
  steps_seen=$(item_sum steps)
done
click_item stop
wait_until 10 steps_still || fail "Stop with the plot shown: the step count goes on changing"
read_field steps
count=$field
[ "$count" -ge 3000 ] 2>/dev/null || fail "Przebieg: the run stopped at '$count' steps, not 3000 or more"
plot_colours() {
  shoot "$plot" "$work/plot.png"
  convert "$work/plot.png" -format %c histogram:info:- >"$work/plot.colours"
  grep -q '#FF0000' "$work/plot.colours" && grep -q '#0000FF' "$work/plot.colours"
}
wait_until 10 plot_colours || fail "Przebieg: no red and blue curves"
type_into file "$work/series"
xdotool key ctrl+a ctrl+c
# The "Zapisz CSV" button, in the plot window's lower left corner.
xdotool mousemove --window "$plot" 110 342 click 1
wait_until 10 window_shown "Save As" || fail "Zapisz CSV: no chooser \"Save As\""
xdotool windowfocus --sync "$(window_id "Save As")"
xdotool key ctrl+a ctrl+v Return
wait_until 10 series_matches_batch "$work/series.csv" "$batch" 20 "$work" periodic ||
  fail "Zapisz CSV: series.csv is not the batch runner's rows on periodic edges at the same steps"
# Unticked again: the runs below take open edges.
click_item periodic
echo "saved series: $(($(wc -l <"$work/series.csv") - 1)) rows to step $(tail -n 1 "$work/series.csv" | cut -d, -f1)"
# Hidden again, so that it covers nothing the checks below capture.
"$close_window" "$plot"
wait_until 10 window_gone "Przebieg" || fail "the plot window's close box does not hide it after saving"
click_item reset
type_into per_frame 1

# A new size and a random fill.
type_into width 30
type_into height 10
click_item random
expect_grid 30 10 random "Random with W = 30, H = 10"

# Start makes the step count grow, Stop freezes it, Reset shows 0 and clears the lattice.
click_item start
wait_until 10 changed_from "$steps_start" || fail "Start: the step count does not change"
steps_running=$(item_sum steps)
wait_until 10 changed_from "$steps_running" || fail "Start: the step count does not grow"
# Stop from the keyboard: Tab takes the focus from Start to Stop, Enter presses it.
xdotool windowfocus --sync "$dialog"
xdotool key Tab Return
wait_until 10 steps_still || fail "Stop: the step count goes on changing"
steps_stopped=$(item_sum steps)
sleep 1
[ "$(item_sum steps)" = "$steps_stopped" ] || fail "Stop: the step count moved after a second"
click_item reset
wait_until 10 changed_from "$steps_stopped" || fail "Reset: the step count does not change"
[ "$(item_sum steps)" = "$steps_start" ] || fail "Reset: the step count does not show 0"
expect_grid 30 10 "" "Reset"

# Zapisz writes the lattice; the name gets the extension "spn", and saving
# over the file asks first and then replaces it.
mx=$((client_w / 20)) my=$((client_h / 20))
cw=$(((client_w - 2 * mx) / 30)) ch=$(((client_h - 2 * my) / 10))
click_cell() { xdotool mousemove --window "$main" $((mx + $1 * cw + cw / 2)) $((client_h - 1 - my - $2 * ch - ch / 2)) click 1; }
click_cell 2 7
expect_grid 30 10 "2,7" "click before saving"
spn_text 30 10 "2,7" >"$work/expected.spn"
choose_file "Save As" "$work/saved" save
wait_until 10 file_holds "$work/saved.spn" "$work/expected.spn" || fail "Zapisz: saved.spn does not hold the lattice"
click_cell 4 1
spn_text 30 10 "2,7 4,1" >"$work/expected.spn"
choose_file "Save As" "$work/saved.spn" save
answer "Confirm Save As"
wait_until 10 file_holds "$work/saved.spn" "$work/expected.spn" || fail "Zapisz over a file: not replaced"

# The Open chooser's list shows the program's files whatever the case of
# their extension, and no other files. Each Down in the list puts the chosen
# name into the chooser's name field, read through the clipboard; the list is
# three Tab stops before that field.
listed_names() {
  local last='' name k
  for ((k = 0; k < 20; k++)); do
    mark_clipboard
    xdotool key Down Tab Tab Tab ctrl+a ctrl+c
    wait_until 10 clipboard_copied || fail "Otworz: the chooser's name field could not be copied"
    name=$(clipboard_text)
    [ "$name" = "$last" ] && break
    last=$name
    [ -f "$name" ] && basename "$name"
    xdotool key shift+Tab shift+Tab shift+Tab
  done
}
mkdir "$work/list" "$work/list/folder"
spn_text 2 2 "" >"$work/list/test60.spn"
spn_text 2 2 "" >"$work/list/CAPITALS.SPN"
echo note >"$work/list/notes.txt"
type_into file "$work/list/"
xdotool key ctrl+a ctrl+c
click_item open
wait_until 10 window_shown "Open" || fail "no chooser \"Open\""
xdotool windowfocus --sync "$(window_id "Open")"
xdotool key ctrl+a ctrl+v Return shift+Tab shift+Tab shift+Tab
listed=$(listed_names | sort | tr '\n' ' ')
[ "$listed" = "CAPITALS.SPN test60.spn " ] || fail "Otworz: the chooser lists '$listed', not CAPITALS.SPN and test60.spn alone"
xdotool key Escape
wait_until 10 window_gone "Open" || fail "Escape leaves the Open chooser open"

# Otworz reads a file into the picture and the W and H fields.
pattern=
for ((i = 0; i < 20; i++)); do
  for ((j = 0; j < 20; j++)); do
    (((i + 2 * j) % 7 == 0)) && pattern="$pattern $i,$j"
  done
done
spn_text 20 20 "$pattern" >"$work/prepared.spn"
choose_file "Open" "$work/prepared.spn" open
expect_grid 20 20 "$pattern" "Otworz"
[ "$(item_sum width)" = "$width_start" ] || fail "Otworz: the W field does not show 20"
[ "$(item_sum height)" = "$height_start" ] || fail "Otworz: the H field does not show 20"

# Otworz on a name that does not exist asks to create it, then cannot open it.
choose_file "Open" "$work/missing.spn" open
answer "Confirm Open"
answer "$work/missing.spn"
[ ! -e "$work/missing.spn" ] || fail "Otworz created the missing file"
expect_grid 20 20 "$pattern" "Otworz of a missing file"

# Otworz on a name that is a folder once the extension is added: the chooser
# shows the folder rather than handing it over, and cancelling changes nothing.
# Delete takes back what the chooser's name completion adds (".spn/").
mkdir "$work/folder.spn"
type_into file "$work/folder"
xdotool key ctrl+a ctrl+c
click_item open
wait_until 10 window_shown "Open" || fail "no chooser \"Open\""
xdotool windowfocus --sync "$(window_id "Open")"
xdotool key ctrl+a ctrl+v Delete Return
sleep 1
kill -0 "$program_pid" 2>/dev/null || fail "Otworz of a folder ended the program"
wait_until 10 window_shown "Open" || fail "Otworz of a folder: the chooser did not stay open"
xdotool windowfocus --sync "$(window_id "Open")"
xdotool key Escape
wait_until 10 window_gone "Open" || fail "Otworz of a folder: the chooser stays open after Escape"
expect_grid 20 20 "$pattern" "Otworz of a folder"

# The window-filling view. Unticked, 128 x 128 keeps cells of 3 pixels with
# one coloured pixel inside black lines, and 256 x 256 cells of one pixel in
# the lower left corner of the grid area, exactly as before; ticked, both
# cover the grid area.
coloured_in() {
  shoot "$main" "$work/fill.png"
  convert "$work/fill.png" -crop "$3x$4+$1+$2" +repage -depth 8 txt:- |
    awk '!/^#/ { c = toupper(substr($3, 2, 6)); if (c == "FF0000" || c == "0000FF") n++ } END { print n + 0 }'
}
gx=$((client_w / 20)) gy=$((client_h / 20))
area_w=$((client_w - 2 * gx)) area_h=$((client_h - 2 * gy))
coloured_area() { coloured_in "$gx" "$gy" "$area_w" "$area_h"; }
area_count_is() { [ "$(coloured_area)" -eq "$1" ]; }
area_at_least() { [ "$(coloured_area)" -ge $((area_w * area_h * $1 / 100)) ]; }
tick_fill() {
  local before
  before=$(grid_sum)
  click_item fill
  wait_until 10 grid_changed_from "$before" || fail "Wypelnij okno: the picture does not change at once"
}
grid_sum() {
  shoot "$main" "$work/grid.png"
  region_sum "$work/grid.png" 0 0 "$client_w" $((client_h - client_h / 20))
}
grid_changed_from() { [ "$(grid_sum)" != "$1" ]; }
for side in 128 256; do
  type_into width $side
  type_into height $side
  click_item random
  slot_w=$((area_w / side)) slot_h=$((area_h / side))
  inner_w=$((slot_w >= 3 ? slot_w - 2 : slot_w)) inner_h=$((slot_h >= 3 ? slot_h - 2 : slot_h))
  wait_until 20 area_count_is $((side * side * inner_w * inner_h)) ||
    fail "$side x $side unticked: $(coloured_area) coloured pixels, not $((side * side * inner_w * inner_h))"
  if ((slot_w >= 3)); then
    expect_grid $side $side random "$side x $side unticked"
  else
    corner=$(coloured_in "$gx" $((client_h - gy - side * slot_h)) $((side * slot_w)) $((side * slot_h)))
    [ "$corner" -eq $((side * side * slot_w * slot_h)) ] || fail "$side x $side unticked: not in the lower left corner"
  fi
  tick_fill
  wait_until 10 area_at_least 90 || fail "$side x $side ticked: $(coloured_area) of $((area_w * area_h)) pixels coloured"
  tick_fill
  wait_until 10 area_count_is $((side * side * inner_w * inner_h)) || fail "$side x $side unticked again: not as before"
done

# Steps per frame written with an exponent: "1e6" is a million steps a frame.
type_into width 200
type_into height 200
click_item random
type_into per_frame 1e6
steps_before=$(item_sum steps)
click_item start
wait_until 20 changed_from "$steps_before" || fail "1e6 steps a frame: the step count does not change"
click_item stop
wait_until 10 steps_still || fail "Stop with 1e6 steps a frame: the step count goes on changing"
# The first frame alone shows a million; read as 1, a frame would show 1.
read_field steps
count=$field
[ "$count" -ge 1000000 ] 2>/dev/null || fail "1e6 steps a frame: the count shows '$count' after the first frame"

# The prepared lattice again, for the checks that follow.
choose_file "Open" "$work/prepared.spn" open
expect_grid 20 20 "$pattern" "Otworz after the steps with an exponent"

# A window manager that ignores the fixed size may resize the window: the
# picture then fills the new client area, and a click flips the cell drawn
# under the pointer. Narrower and taller, so the dialog on the right hides
# none of it from the capture.
size_is() { [ "$(xdotool getwindowgeometry "$main" | awk '/Geometry/ { print $2 }')" = "$1" ]; }
xdotool windowsize "$main" 440 600
wait_until 10 size_is 440x600 || fail "the main window could not be resized to 440x600"
client_w=440 client_h=600
mx=$((client_w / 20)) my=$((client_h / 20))
cw=$(((client_w - 2 * mx) / 20)) ch=$(((client_h - 2 * my) / 20))
click_cell 1 0
expect_grid 20 20 "$pattern 1,0" "a click after the window was resized to 440x600"

# Steps per frame: a 1000 x 1000 lattice filled at random shows red and blue
# in every quarter of the grid area; with 1000 steps a frame Start makes the
# picture change and shows the rate in its field, Stop freezes the picture
# and shows 0/s again.
rate_empty=$(item_sum rate)
type_into width 1000
type_into height 1000
click_item random
quarters_red_and_blue() {
  local gx=$((client_w / 20)) gy=$((client_h / 20))
  local qw=$(((client_w - 2 * gx) / 2)) qh=$(((client_h - 2 * gy) / 2)) qx qy colours
  shoot "$main" "$work/big.png"
  for qx in 0 1; do
    for qy in 0 1; do
      colours=$(convert "$work/big.png" -crop "${qw}x$qh+$((gx + qx * qw))+$((gy + qy * qh))" +repage \
        -format %c histogram:info:-)
      grep -q '#FF0000' <<<"$colours" && grep -q '#0000FF' <<<"$colours" || return 1
    done
  done
}
wait_until 20 quarters_red_and_blue || fail "Random with W = H = 1000: red and blue do not both show in every quarter"
grid_still() {
  local before
  before=$(grid_sum)
  sleep 0.5
  [ "$(grid_sum)" = "$before" ]
}
rate_shown() { [ "$(item_sum rate)" != "$rate_empty" ]; }
rate_gone() { [ "$(item_sum rate)" = "$rate_empty" ]; }
type_into per_frame 1000
grid_before=$(grid_sum)
click_item start
wait_until 20 grid_changed_from "$grid_before" || fail "1000 steps a frame: the picture does not change"
wait_until 10 rate_shown || fail "1000 steps a frame: no steps per second shown"
click_item stop
wait_until 10 grid_still || fail "Stop with 1000 steps a frame: the picture goes on changing"
grid_stopped=$(grid_sum)
sleep 1
[ "$(grid_sum)" = "$grid_stopped" ] || fail "Stop with 1000 steps a frame: the picture moved after a second"
wait_until 10 rate_gone || fail "Stop: the steps per second do not go back to 0/s"

# Closing the main window ends the program with 0, the dialog with it.
program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
"$close_window" "$main"
wait_until 10 program_ended || fail "the program goes on after its main window was closed"
status=0
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 0 ] || fail "the program ended with $status"
window_gone "Parametry" || fail "the dialog outlived the main window"
echo "The desktop program passed every check."
