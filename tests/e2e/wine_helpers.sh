# shellcheck shell=bash
# Helpers of the Wine end-to-end test, sourced by wine_e2e.sh: bounded waits,
# the windows, pictures of the main window read as a lattice, and the
# keyboard and mouse driving of the "Parametry" dialog and the file choosers.
# They use the caller's $work (a scratch folder), $app_pid and $xvfb_pid,
# and leave a field's text in $field.
# shellcheck disable=SC2034,SC2154

# A failure leaves a picture of the screen where the test was started.
failure_picture="$PWD/wine_e2e_failure.png"
fail() {
  echo "FAIL: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$failure_picture" 2>/dev/null && echo "screen: $failure_picture" >&2
  exit 1
}
pass() { echo "ok: $*"; }

# shellcheck source=x11_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11_helpers.sh"

window_exists() { [ -n "$(window_id "$1")" ]; }
window_gone() { ! window_exists "$1"; }
program_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
file_holds() { [ -f "$1" ] && cmp -s "$1" "$2"; }

# Xvfb picks a free display itself and writes its number to the given descriptor.
start_display() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_until 20 test -s "$work/display" || fail "Xvfb did not start"
  DISPLAY=":$(head -n 1 "$work/display")"
  export DISPLAY
}

# --- pictures ---------------------------------------------------------------

# Size of a window, "WIDTH HEIGHT"; for the main window, its client area.
window_size() {
  # Without an id xwininfo would wait for a click on a window.
  [ -n "$1" ] || { echo "FAIL: no such window" >&2; return 1; }
  xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }'
}

# The window's pixels as raw 8-bit RGB, rows from the top.
capture() { import -window "$1" -depth 8 "rgb:$2"; }

# The lattice as the main window shows it, in the order of a lattice file
# (rows from the top, each from the left): 1 for a red cell, 0 for a blue
# one, ? for anything else. A ! stands for a cell whose slot corner is not
# black (the gap between cells), and leads the text when a corner of the
# client area is not black: the picture is then no W x H grid on black.
grid_text() {
  local picture=$1 width=$2 height=$3 columns=$4 rows=$5
  od -An -v -tx1 -w3 "$picture" | awk -v w="$width" -v h="$height" -v W="$columns" -v H="$rows" '
    { pixel[NR - 1] = $1 $2 $3 }
    function at(x, y_from_bottom) { return pixel[(h - 1 - y_from_bottom) * w + x] }
    END {
      mx = int(w / 20); my = int(h / 20)
      cw = int((w - 2 * mx) / W); ch = int((h - 2 * my) / H)
      text = (at(0, 0) == "000000" && at(w - 1, h - 1) == "000000") ? "" : "!"
      for (j = H - 1; j >= 0; --j)
        for (i = 0; i < W; ++i) {
          centre = at(mx + i * cw + int(cw / 2), my + j * ch + int(ch / 2))
          if (at(mx + i * cw, my + j * ch) != "000000") text = text "!"
          else if (centre == "ff0000") text = text "1"
          else if (centre == "0000ff") text = text "0"
          else text = text "?"
        }
      print text
    }'
}

# Captures the main window and prints its grid of the given size.
main_grid() {
  local id width height
  id=$(window_id "Model Vellomar")
  read -r width height < <(window_size "$id")
  capture "$id" "$work/main.rgb"
  grid_text "$work/main.rgb" "$width" "$height" "$1" "$2"
}

# True when the main window shows the given lattice text of W x H cells.
shows() { [ "$(main_grid "$1" "$2")" = "$3" ]; }

# The bottom margin of the main window, where the overlay text is, as raw
# RGB into $work/overlay.rgb; prints the window's width.
overlay_margin() {
  local id width height
  id=$(window_id "Model Vellomar")
  read -r width height < <(window_size "$id")
  capture "$id" "$work/main.rgb"
  tail -c $((height / 20 * width * 3)) "$work/main.rgb" > "$work/overlay.rgb"
  echo "$width"
}

# A digest of the overlay's margin.
overlay_digest() {
  overlay_margin > /dev/null
  md5sum < "$work/overlay.rgb"
}

# The gaps of three or more empty pixel columns between the first and the
# last inked column of the overlay's margin: in the overlay text
# "i: 3, j: 5" one for each space, none between its other characters.
overlay_gaps() {
  local width
  width=$(overlay_margin)
  od -An -v -tx1 -w3 "$work/overlay.rgb" | awk -v w="$width" '
    $0 != " 00 00 00" { inked[(NR - 1) % w] = 1 }
    END {
      first = -1
      for (x = 0; x < w; ++x) if (x in inked) { if (first < 0) first = x; last = x }
      gaps = 0; run = 0
      for (x = first; first >= 0 && x <= last; ++x)
        if (x in inked) { gaps += run >= 3; run = 0 } else ++run
      print gaps
    }'
}

# --- keyboard and mouse -----------------------------------------------------

# The dialog's tab stops in template order; the focus starts on Start.
tab_stops=(Start Stop Reset Random Zapisz ProbOne FileName W H ProbBelief StepCount Szybciej Wolniej Otworz StepsPerFrame FillWindow Periodic Wykres)
focus=0

stop_index() {
  local k
  for k in "${!tab_stops[@]}"; do
    [ "${tab_stops[$k]}" = "$1" ] && { echo "$k"; return; }
  done
  fail "no tab stop $1"
}

# Moves the dialog's focus forward with Tab to the named item. Tabbing into a
# field selects its whole text.
tab_to() {
  local target steps k
  target=$(stop_index "$1")
  steps=$(((target - focus + ${#tab_stops[@]}) % ${#tab_stops[@]}))
  for ((k = 0; k < steps; ++k)); do
    xdotool key Tab
    sleep 0.05
  done
  focus=$target
}

press() { tab_to "$1"; xdotool key space; }

# Selects the field's text: tabs in, or out and back in when already there.
select_field() {
  if [ "$(stop_index "$1")" -eq "$focus" ]; then
    chord Shift_L Tab
    focus=$(((focus + ${#tab_stops[@]} - 1) % ${#tab_stops[@]}))
  fi
  tab_to "$1"
}

type_into() { select_field "$1"; xdotool type --delay 50 "$2"; }

# The text of a field into $field, copied to the clipboard and read from
# there. Not to be run in a subshell, which would lose the focus it moves.
read_field() {
  mark_clipboard
  select_field "$1"
  chord Control_L c
  wait_until 5 clipboard_copied || fail "field $1 could not be copied"
  field=$(clipboard_text)
}

# Clicks the main window at a client position.
click_main() { xdotool mousemove --window "$(window_id "Model Vellomar")" "$1" "$2" click 1; }

# The colour of the dialog's title bar, which Wine draws: "active" in the
# colour of an active window's title bar, "inactive" in grey. Keys go to the
# active window, so a key meant for a window waits for that colour.
caption_colour() {
  local id width
  id=$(window_id Parametry)
  read -r width _ < <(window_size "$id")
  case $(import -window "$id" -crop "1x1+$((width / 2))+10" -depth 8 rgb:- | od -An -tx1 | tr -d ' ') in
    3296fa) echo active ;;
    808080) echo inactive ;;
    *) echo other ;;
  esac
}
dialog_is() { [ "$(caption_colour)" = "$1" ]; }

# Waits until a chooser or message owned by the dialog has closed and given
# the dialog back its activation: keys sent earlier would go to the window
# that is closing.
back_to_dialog() { wait_until 10 dialog_is active || fail "the dialog did not become active again"; }

# Makes the dialog active again by a click on its empty bottom-left corner;
# it gives the focus back to the item that had it.
activate_dialog() {
  local id width height
  id=$(window_id Parametry)
  read -r width height < <(window_size "$id")
  xdotool mousemove --window "$id" 8 $((height - 7)) click 1
  wait_until 10 dialog_is active || fail "a click did not make the dialog active"
}

# Types a path into the open chooser and confirms it.
choose_file() {
  choose_file_keep_open "$@"
  wait_until 20 window_gone "$1" || fail "the $1 chooser did not close"
  back_to_dialog
}

# The same, for a chooser that asks a question before it closes.
choose_file_keep_open() {
  wait_until 20 window_shown "$1" || fail "the $1 chooser did not open"
  xdotool type --delay 30 "Z:${2//\//\\}"
  xdotool key Return
}

# The text repeated the given number of times.
repeat() {
  local text="" k
  for ((k = 0; k < $2; ++k)); do text+=$1; done
  echo "$text"
}
