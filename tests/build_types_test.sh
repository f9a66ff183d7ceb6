#!/usr/bin/env bash
# Every build type keeps the checks (assert) on: the project, configured for
# each, compiles nothing with -DNDEBUG.
# Usage: build_types_test.sh <source folder>
set -euo pipefail
source_dir=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for type in Debug Release RelWithDebInfo MinSizeRel; do
  if ! cmake -S "$source_dir" -B "$work/$type" -DCMAKE_BUILD_TYPE="$type" \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$work/$type.log" 2>&1; then
    cat "$work/$type.log" >&2
    echo "FAIL: $type: the project does not configure" >&2
    exit 1
  fi
  commands="$work/$type/compile_commands.json"
  grep -q '"command"' "$commands" || { echo "FAIL: $type: no compile command" >&2; exit 1; }
  if grep -q -- '-DNDEBUG' "$commands"; then
    echo "FAIL: $type compiles with -DNDEBUG:" >&2
    grep -m 1 -- '-DNDEBUG' "$commands" >&2
    exit 1
  fi
  echo "ok: $type keeps the checks"
done
