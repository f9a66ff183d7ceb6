#!/usr/bin/env bash
# The parts beyond the desktop program are optional: in fresh build folders,
# with every optional dependency hidden from CMake, the desktop program
# builds; with MPI, the test libraries and pybind11 hidden, the batch runner
# builds for one machine, without the Python module, and says so in --help
# and to mpirun.
# Usage: optional_parts_test.sh <source folder> <mpirun or empty>
set -euo pipefail
source_dir=$(realpath "$1")
mpirun=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Configures and builds targets in a fresh folder, hiding the packages named.
build() {
  local folder=$1 hidden=$2
  shift 2
  local flags=(-DCMAKE_BUILD_TYPE=Release)
  for package in $hidden; do
    flags+=("-DCMAKE_DISABLE_FIND_PACKAGE_$package=ON")
  done
  cmake -S "$source_dir" -B "$work/$folder" "${flags[@]}" >"$work/$folder.log" 2>&1 ||
    { cat "$work/$folder.log" >&2; fail "$folder: the project does not configure"; }
  cmake --build "$work/$folder" -j2 --target "$@" >>"$work/$folder.log" 2>&1 ||
    { tail -n 40 "$work/$folder.log" >&2; fail "$folder: $* does not build"; }
}

# Only the desktop program's packages.
build desktop "GTest benchmark MPI CLI11 PNG PCG Python3 pybind11" vellomar
[ -x "$work/desktop/vellomar" ] || fail "desktop: no vellomar"
grep -q 'VELLOMAR_BATCH:BOOL=OFF' "$work/desktop/CMakeCache.txt" || fail "desktop: the batch runner is not left out"
grep -q 'VELLOMAR_TESTS:BOOL=OFF' "$work/desktop/CMakeCache.txt" || fail "desktop: the tests are not left out"
grep -q 'VELLOMAR_PYTHON:BOOL=OFF' "$work/desktop/CMakeCache.txt" || fail "desktop: the Python module is not left out"
echo "ok: the desktop program builds without the batch runner's, the tests', MPI's and the Python module's packages"

# The batch runner without MPI, GoogleTest, Google Benchmark and pybind11.
build batch "GTest benchmark MPI pybind11" vellomar-batch
grep -q 'VELLOMAR_PYTHON:BOOL=OFF' "$work/batch/CMakeCache.txt" || fail "batch: the Python module is not left out"
batch=$work/batch/batch/vellomar-batch
help=$("$batch" --help)
grep -q 'This build has no MPI' <<<"$help" || fail "batch: --help does not say that this build has no MPI"
result=$("$batch" --width 5 --height 5 --seed 3 --steps 100 | tail -n 1)
[ -n "$result" ] || fail "batch: a single run prints nothing"
echo "ok: the batch runner builds without MPI and says so in --help"

if [ -n "$mpirun" ]; then
  status=0
  OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 timeout 120 "$mpirun" -q --oversubscribe -n 2 \
    "$batch" --steps 10 >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -ne 0 ] || fail "batch: under mpirun a build without MPI exits 0"
  [ ! -s "$work/out" ] || fail "batch: under mpirun a build without MPI printed results: $(cat "$work/out")"
  lines=$(grep -c '^vellomar-batch: This build has no MPI' "$work/err" || true)
  [ "$lines" = 1 ] || { cat "$work/err" >&2; fail "batch: under mpirun $lines lines say that there is no MPI, not one"; }
  echo "ok: under mpirun a build without MPI says so in one line and runs nothing"
fi
