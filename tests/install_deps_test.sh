#!/usr/bin/env bash
# Each set-up command asks for what its purpose needs and no more: run.sh's
# installation step, and install-deps.sh for the batch runner and the page,
# with stand-ins for apt-get, npm and dpkg-query on PATH (every package
# missing, every request recorded, nothing installed).
# Usage: install_deps_test.sh <source folder>
set -euo pipefail
source_dir=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir "$work/bin"
for tool in apt-get npm; do
  printf '#!/bin/sh\necho "$0 $*" | sed "s|.*/||" >>"%s/requests"\n' "$work" >"$work/bin/$tool"
done
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
# No display answers, so run.sh stops after its installation step.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/xdpyinfo"
chmod +x "$work/bin"/*

# The packages the command asked apt-get to install, one a line.
asked() { sed -n 's/^apt-get install .*--no-install-recommends //p' "$work/requests" | tr ' ' '\n' | sort -u; }

# Packages that only the tests, the Windows program, the cluster or the page need.
not_for_desktop="wine wine64 fonts-wine g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 slurmctld slurmd
  slurm-client munge libopenmpi-dev openmpi-bin emscripten chromium nodejs npm libgtest-dev libbenchmark-dev"

: >"$work/requests"
status=0
DISPLAY=:99 PATH="$work/bin:$PATH" "$source_dir/scripts/run.sh" >"$work/run.log" 2>&1 || status=$?
[ "$status" -eq 1 ] || { cat "$work/run.log" >&2; fail "run.sh without a display exits with $status, not 1"; }
asked >"$work/run"
grep -qx libfltk1.3-dev "$work/run" || fail "run.sh does not ask for the desktop program's toolkit: $(cat "$work/run")"
for package in $not_for_desktop; do
  ! grep -qx "$package" "$work/run" || fail "run.sh asks for $package"
done
! grep -q '^npm' "$work/requests" || fail "run.sh calls npm: $(grep '^npm' "$work/requests")"
echo "ok: run.sh asks for $(wc -l <"$work/run") packages, none of the tests', the cluster's or the page's"

# purpose, what it must ask for, what it must not.
while read -r purpose wanted unwanted; do
  : >"$work/requests"
  PATH="$work/bin:$PATH" "$source_dir/scripts/install-deps.sh" "$purpose" >/dev/null 2>&1 ||
    fail "install-deps.sh $purpose failed"
  asked >"$work/$purpose"
  for package in ${wanted//,/ }; do
    grep -qx "$package" "$work/$purpose" || fail "install-deps.sh $purpose does not ask for $package"
  done
  for package in ${unwanted//,/ }; do
    ! grep -qx "$package" "$work/$purpose" || fail "install-deps.sh $purpose asks for $package"
  done
  echo "ok: $purpose asks for ${wanted}, not for ${unwanted}"
done <<'CASES'
batch libcli11-dev,libpng-dev,libopenmpi-dev,openmpi-bin wine,emscripten,chromium,slurmd,libfltk1.3-dev
web emscripten,libfltk1.3-dev wine,chromium,slurmd,libopenmpi-dev
python pybind11-dev,python3-dev,python3-numpy,python3-pandas,libcli11-dev python3-pytest,python3-nbclient,python3-matplotlib,libfltk1.3-dev,wine,chromium
package pybind11-dev,python3-pandas,help2man,libfltk1.3-dev python3-pytest,python3-nbclient,wine,chromium
CASES

status=0
PATH="$work/bin:$PATH" "$source_dir/scripts/install-deps.sh" everything >/dev/null 2>"$work/usage" || status=$?
[ "$status" -eq 2 ] && grep -q usage "$work/usage" || fail "an unknown purpose is not refused with its usage"
echo "ok: an unknown purpose is refused"
