#!/usr/bin/env bash
# Builds everything and runs every test: the unit, pixel and end-to-end tests
# of the native build, then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the batch farm's protocol under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

jobs=$(nproc)

# The Windows program, cross-built with MinGW-w64; the native build's wine_e2e runs it under Wine.
cmake -S . -B build-win32 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
cmake --build build-win32 -j"$jobs"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVELLOMAR_WIN32_EXE="$PWD/build-win32/vellomar.exe"
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The lattice-file reader under libFuzzer for a minute.
scripts/fuzz.sh 60

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVELLOMAR_SANITIZE=ON
cmake --build build-asan -j"$jobs"
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE no-sanitizer

# The batch farm's protocol, its ranks as threads in one process, under ThreadSanitizer.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVELLOMAR_SANITIZE_THREAD=ON
cmake --build build-tsan -j"$jobs" --target farm_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -R '^FarmProtocol\.'
