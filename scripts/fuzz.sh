#!/usr/bin/env bash
# Fuzzes the lattice-file reader with libFuzzer for the given number of
# seconds (default 600), starting from the seed files in tests/fuzz/corpus.
# Fails on any crash, leak, hang, undefined behaviour, or an allocation larger
# than the biggest lattice allowed needs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
scripts/install-deps.sh fuzz

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DVELLOMAR_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)"

# New inputs go to a scratch folder; the seeds in the repository stay as they are.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/corpus"
status=0
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  build-fuzz/tests/fuzz/latticefile_fuzzer -max_total_time="$seconds" -timeout=10 \
  -malloc_limit_mb=64 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$scratch/" \
  "$scratch/corpus" tests/fuzz/corpus >"$scratch/log" 2>&1 || status=$?
grep -v '^"' "$scratch/log" | tail -n 30
if [ "$status" -ne 0 ]; then
  mkdir -p build-fuzz/crashes && cp -r "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* \
    "$scratch"/oom-* build-fuzz/crashes/ 2>/dev/null || true
  echo "fuzzing failed; the inputs that failed are in build-fuzz/crashes/" >&2
fi
exit "$status"
