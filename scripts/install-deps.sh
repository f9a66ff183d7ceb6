#!/usr/bin/env bash
# Installs the Debian packages (and, for the tests, the npm packages) that one
# purpose needs, and no more:
#   run     building and starting the Linux desktop program (scripts/run.sh)
#   batch   building the batch runner vellomar-batch, with MPI and its plots
#   python  building and using the Python module vellomar (pybind11, NumPy, pandas)
#   web     building and serving the browser program (scripts/web.sh)
#   package building the Debian package of both programs (cpack)
#   fuzz    fuzzing the lattice-file reader (scripts/fuzz.sh)
#   test    everything every test needs (scripts/test.sh, and so CI)
# Usage: scripts/install-deps.sh PURPOSE [PURPOSE ...]
# Packages already present are skipped; a machine that has them all runs no
# apt-get at all.
set -euo pipefail
cd "$(dirname "$0")/.."

build=(build-essential cmake pkg-config)
run=("${build[@]}" libgl-dev libgl1-mesa-dri libx11-dev libfontconfig-dev libfreetype-dev fonts-liberation
  libfltk1.3-dev x11-utils)
batch=("${build[@]}" libcli11-dev libpcg-cpp-dev libpng-dev gnuplot-nox libopenmpi-dev openmpi-bin)
# The page's raster font is baked by a native tool of the desktop build.
web=("${run[@]}" emscripten python3)
# The Python module is built on the batch runner's code.
python=("${batch[@]}" pybind11-dev python3-dev python3-numpy python3-pandas)
package=("${run[@]}" "${batch[@]}" "${python[@]}" help2man)
fuzz=("${build[@]}" clang libclang-rt-14-dev)
test=("${package[@]}" "${web[@]}" "${fuzz[@]}"
  python3-pytest python3-nbclient python3-nbformat python3-ipykernel python3-matplotlib
  libgtest-dev libgmock-dev libbenchmark-dev libosmesa6-dev
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64 fonts-wine
  xvfb xauth xdotool imagemagick xclip
  locales desktop-file-utils lintian
  slurmctld slurmd slurm-client munge iproute2 procps time
  chromium)

usage() {
  echo "usage: scripts/install-deps.sh run|batch|python|web|package|fuzz|test ..." >&2
  exit 2
}
[ $# -gt 0 ] || usage

packages=()
for purpose in "$@"; do
  case $purpose in
    run) packages+=("${run[@]}") ;;
    batch) packages+=("${batch[@]}") ;;
    python) packages+=("${python[@]}") ;;
    web) packages+=("${web[@]}") ;;
    package) packages+=("${package[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    test) packages+=("${test[@]}") ;;
    *) usage ;;
  esac
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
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

# What only the tests need beyond Debian's packages.
for purpose in "$@"; do
  [ "$purpose" = test ] || continue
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
  # The lock file copied after a clean install tells that node_modules matches it.
  if ! cmp -s "$web_tests/package-lock.json" "$web_tests/node_modules/.installed-lock.json" 2>/dev/null; then
    PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefix "$web_tests" --no-audit --no-fund >&2
    cp "$web_tests/package-lock.json" "$web_tests/node_modules/.installed-lock.json"
  fi
done
