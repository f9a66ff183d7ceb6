#!/bin/sh
# vellomar-batch on a lattice past 2^31 cells (65536 x 32769), held as bits
# alone: its fill, steps and count of ones, its --output (4.3 GB of text)
# and that file read back with --input. Labelled "large": 2 GB of memory,
# 9 GB of disk and minutes.
set -eu
batch="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
width=65536
height=32769
cells=$((width * height))

# Every cell counted: a full lattice is a consensus of ones from the start.
out=$("$batch" --width $width --height $height --p1 1 --until-consensus --max-steps 10) || fail "a full run exits with $?"
[ "$(echo "$out" | tail -n 1)" = "1,0,$cells,1" ] || fail "a full $width x $height run prints $out"

"$batch" --width $width --height $height --seed 5 --steps 20000000 --output "$dir/large.spn" > "$dir/out" \
  || fail "a $width x $height run exits with $?"
ones=$(tail -n 1 "$dir/out" | cut -d , -f 3)
[ "$(tail -n 1 "$dir/out")" = "5,20000000,$ones,none" ] || fail "a $width x $height run prints $(cat "$dir/out")"
header="W = $width, H = $height"
[ "$(head -n 1 "$dir/large.spn")" = "$(printf '%s\r' "$header")" ] || fail "the lattice file's header"
[ "$(wc -c < "$dir/large.spn")" = $((${#header} + 2 + height * (2 * width + 2))) ] || fail "the lattice file's length"
[ "$(tail -n +2 "$dir/large.spn" | tr -cd 1 | wc -c)" = "$ones" ] || fail "the lattice file's ones are not $ones"

# Read back straight into bits and written again: the same bytes, the same
# ones; the run takes the bits read rather than a copy of them.
/usr/bin/time -f %M -o "$dir/rss" "$batch" --input "$dir/large.spn" --steps 0 --output "$dir/again.spn" > "$dir/out" \
  || fail "--input exits with $?"
bits_kib=$(( (width + 63) / 64 * (height + 3) * 8 / 1024 ))
[ "$(tail -n 1 "$dir/rss")" -lt $((bits_kib * 3 / 2)) ] \
  || fail "--input of $bits_kib KiB of bits took $(tail -n 1 "$dir/rss") KiB at most: more than one copy"
[ "$(tail -n 1 "$dir/out")" = "1,0,$ones,none" ] || fail "--input of the lattice file prints $(cat "$dir/out")"
cmp -s "$dir/large.spn" "$dir/again.spn" || fail "the lattice read and written again differs"
