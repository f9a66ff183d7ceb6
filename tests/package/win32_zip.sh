#!/usr/bin/env bash
# Checks the Windows zip of the cross build: exactly vellomar.exe (the one
# built), the README and a sample lattice file that the program's reader
# takes whole, with no folder.
# Usage: win32_zip.sh <zip> <vellomar.exe> <README.md> <vellomar-batch>
set -euo pipefail

zip=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ -f "$zip" ] || fail "no zip $zip"
entries=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')
[ "$entries" = "README.md sample.spn vellomar.exe " ] || fail "the zip holds '$entries'"
(cd "$work" && cmake -E tar xf "$zip")
cmp -s "$work/vellomar.exe" "$2" || fail "the zip's vellomar.exe is not the one built"
cmp -s "$work/README.md" "$3" || fail "the zip's README.md is not the project's"
ones=$(tail -n +2 "$work/sample.spn" | tr -s ' \r\n' '\n' | grep -cx 1)
[ "$ones" -gt 0 ] || fail "the sample holds no 1"
result=$("$4" --input "$work/sample.spn" --steps 0 | tail -n 1)
[ "$result" = "1,0,$ones,none" ] || fail "vellomar-batch gives '$result' for the sample, not 1,0,$ones,none"
echo "The Windows zip passed every check."
