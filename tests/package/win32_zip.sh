#!/usr/bin/env bash
# Checks the Windows zip of the cross build: exactly vellomar.exe (the one
# built), the README with the docs/ folder it links to, and a sample lattice
# file that the program's reader takes whole.
# Usage: win32_zip.sh <zip> <vellomar.exe> <source folder> <vellomar-batch>
set -euo pipefail

zip=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ -f "$zip" ] || fail "no zip $zip"
source=$(realpath "$3")
entries=$(cmake -E tar tf "$zip" | grep -v '/$' | sort)
expected=$(printf '%s\n' README.md sample.spn vellomar.exe; cd "$source" && find docs -type f)
[ "$entries" = "$(sort <<<"$expected")" ] || fail "the zip holds $(tr "\n" " " <<<"$entries"), not $(tr "\n" " " <<<"$expected")"
(cd "$work" && cmake -E tar xf "$zip")
cmp -s "$work/vellomar.exe" "$2" || fail "the zip's vellomar.exe is not the one built"
for f in README.md $(cd "$source" && find docs -type f); do
  cmp -s "$work/$f" "$source/$f" || fail "the zip's $f is not the project's"
done
ones=$(tail -n +2 "$work/sample.spn" | tr -s ' \r\n' '\n' | grep -cx 1)
[ "$ones" -gt 0 ] || fail "the sample holds no 1"
result=$("$4" --input "$work/sample.spn" --steps 0 | tail -n 1)
[ "$result" = "1,0,$ones,none" ] || fail "vellomar-batch gives '$result' for the sample, not 1,0,$ones,none"
echo "The Windows zip passed every check."
