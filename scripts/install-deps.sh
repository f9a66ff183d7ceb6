#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Model Vellomar needs,
# and the npm packages of the browser program's test (tests/web/package-lock.json).
# Packages already present are skipped; a machine that has them all runs no apt-get at all.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libpcg-cpp-dev
  libgl-dev libosmesa6-dev libfontconfig-dev libfreetype-dev fonts-liberation
  libfltk1.3-dev
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  wine64 xvfb xauth xdotool x11-utils imagemagick
  wine xclip
  clang libclang-rt-14-dev
  locales desktop-file-utils fonts-wine
  libgl1-mesa-dri libx11-dev
  libopenmpi-dev openmpi-bin
  slurmctld slurmd slurm-client munge iproute2 procps
  libpng-dev gnuplot-nox
  emscripten chromium python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# A locale with a decimal comma, to check that the program reads and shows
# numbers the same way under any locale.
if ! locale -a 2>/dev/null | grep -qi '^pl_PL\.utf-\?8$'; then
  "${sudo[@]}" localedef -i pl_PL -c -f UTF-8 pl_PL.UTF-8
fi

# The browser program's test drives Chromium through puppeteer-core; node and
# npm come with the machine's Node.js (or Debian's nodejs and npm where it has none).
if ! command -v npm >/dev/null 2>&1; then
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends nodejs npm >&2
fi
web_tests=tests/web
cd "$(dirname "$0")/.."
# The lock file copied after a clean install tells that node_modules matches it.
if ! cmp -s "$web_tests/package-lock.json" "$web_tests/node_modules/.installed-lock.json" 2>/dev/null; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefix "$web_tests" --no-audit --no-fund >&2
  cp "$web_tests/package-lock.json" "$web_tests/node_modules/.installed-lock.json"
fi
