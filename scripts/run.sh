#!/usr/bin/env bash
# Installs what is missing, builds and starts the desktop program. It needs an
# X display; where there is none, run it on a virtual one: xvfb-run scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."

no_display() {
  echo "No display reachable (DISPLAY=${DISPLAY:-unset}): run it on a virtual display with: xvfb-run scripts/run.sh" >&2
  exit 1
}

[ -n "${DISPLAY:-}" ] || no_display
scripts/install-deps.sh run
xdpyinfo >/dev/null 2>&1 || no_display
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target vellomar -j"$(nproc)"
exec build/vellomar
