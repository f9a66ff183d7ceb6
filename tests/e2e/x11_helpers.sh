# shellcheck shell=bash
# Helpers shared by the scripts that drive the programs on an X display: the
# end-to-end tests and the screenshot script.

# Runs the command until it succeeds, for at most $1 seconds.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# The first window of that title, and whether one is mapped: a program may
# name a window before it is mapped and ready for the keyboard (Wine names a
# dialog while it still sets up its items and the focus), and xdotool can
# give the focus only to a mapped window.
window_id() { xdotool search --name "^$1\$" 2>/dev/null | head -n 1; }
window_shown() { [ -n "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ]; }

# A copy to the clipboard is read once it has happened: the clipboard holds
# a marker before the copy, and the copy replaces it. The marker is first
# seen in place, so that it cannot land after the copy.
clipboard_text() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }
clipboard_marked() { [ "$(clipboard_text)" = "no copy" ]; }
clipboard_copied() {
  local text
  text=$(clipboard_text) && [ -n "$text" ] && [ "$text" != "no copy" ]
}
mark_clipboard() {
  printf 'no copy' | xclip -selection clipboard
  wait_until 5 clipboard_marked || fail "the clipboard does not take a marker"
}

# A key pressed with a modifier held, slowly enough for Wine to see both.
chord() {
  xdotool keydown "$1"
  sleep 0.1
  xdotool key "$2"
  sleep 0.1
  xdotool keyup "$1"
  sleep 0.1
}
