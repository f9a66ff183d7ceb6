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

# A key pressed with a modifier held, slowly enough for Wine to see both.
chord() {
  xdotool keydown "$1"
  sleep 0.1
  xdotool key "$2"
  sleep 0.1
  xdotool keyup "$1"
  sleep 0.1
}
