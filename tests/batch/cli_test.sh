#!/bin/sh
# vellomar-batch as a user runs it: help, a refused option, a run with its
# files, quiet without a terminal, and its progress bar on a terminal.
set -eu
batch="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$batch" --help > "$dir/help" || fail "--help exits with $?"
for option in --input --width --height --p1 --seed --steps --until-consensus --max-steps \
              --output --csv --every --plot --png --png-scale --png-every --png-dir --replicas --threads sweep; do
  grep -q -- "$option" "$dir/help" || fail "--help does not list $option"
done
"$batch" sweep --help > "$dir/help" || fail "sweep --help exits with $?"
for option in --sizes --p1 --replicas --seed --max-steps --out --threads; do
  grep -q -- "$option" "$dir/help" || fail "sweep --help does not list $option"
done
rm "$dir/help"

code=0
"$batch" --steps 5 --p1 abc --csv "$dir/refused.csv" > "$dir/out" 2> "$dir/err" || code=$?
[ "$code" = 2 ] || fail "a refused option exits with $code"
[ "$(wc -l < "$dir/err")" = 1 ] || fail "a refused option gives $(wc -l < "$dir/err") lines on stderr"
[ ! -s "$dir/out" ] || fail "a refused option prints on stdout"
[ ! -e "$dir/refused.csv" ] || fail "a refused option leaves its CSV"

"$batch" --width 30 --height 20 --steps 100000 --output "$dir/final.spn" --csv "$dir/run.csv" --every 1000 \
  > "$dir/out" 2> "$dir/err" || fail "a run exits with $?"
[ ! -s "$dir/err" ] || fail "a run without a terminal writes on stderr: $(cat "$dir/err")"
[ "$(head -n 1 "$dir/out")" = "seed,steps,ones,consensus" ] || fail "summary header: $(head -n 1 "$dir/out")"
[ "$(wc -l < "$dir/out")" = 2 ] || fail "summary of one run has $(wc -l < "$dir/out") lines"
[ "$(wc -l < "$dir/run.csv")" = 102 ] || fail "CSV of 100 samples and a header has $(wc -l < "$dir/run.csv") lines"
[ "$(head -n 1 "$dir/final.spn")" = "$(printf 'W = 30, H = 20\r')" ] || fail "lattice file header"
[ "$(ls "$dir")" = "$(printf 'err\nfinal.spn\nout\nrun.csv')" ] || fail "files left: $(ls "$dir")"

# On a terminal the bar shows on stderr and ends full.
script -qec "\"$batch\" --width 50 --height 50 --steps 2000000" /dev/null > "$dir/terminal" \
  || fail "a run on a terminal exits with $?"
grep -q '100.0%  2000000 / 2000000 steps' "$dir/terminal" || fail "no full progress bar on a terminal"

# Replicas and sweeps count finished runs (and points) on the bar.
script -qec "\"$batch\" --width 30 --steps 1e5 --replicas 8" /dev/null > "$dir/terminal" \
  || fail "replicas on a terminal exit with $?"
grep -q '100.0%  8 / 8 runs  0:0[0-9] elapsed' "$dir/terminal" || fail "no full bar of runs on a terminal"
script -qec "\"$batch\" sweep --sizes 10 --p1 0.4,0.6 --replicas 3 --max-steps 1e6 --out \"$dir/sweep\"" /dev/null \
  > "$dir/terminal" || fail "a sweep on a terminal exits with $?"
grep -q '100.0%  6 / 6 runs  2 / 2 points' "$dir/terminal" || fail "no full bar of runs and points on a terminal"
