#!/bin/sh
# vellomar-batch as a user runs it: help, a refused option, a run with its
# files, quiet without a terminal, its progress bar on a terminal, and its
# files written through the descriptors it holds.
set -eu
batch="$1"
dir=$(mktemp -d)
small=
trap '[ -z "$small" ] || umount "$small"; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$batch" --help > "$dir/help" || fail "--help exits with $?"
for option in --input --width --height --p1 --seed --generator --sites --boundary --steps --until-consensus --max-steps \
              --output --csv --every --plot --png --png-scale --png-every --png-dir --replicas --threads sweep; do
  grep -q -- "$option" "$dir/help" || fail "--help does not list $option"
done
"$batch" sweep --help > "$dir/help" || fail "sweep --help exits with $?"
for option in --sizes --p1 --replicas --seed --max-steps --out --generator --sites --boundary --threads; do
  grep -q -- "$option" "$dir/help" || fail "sweep --help does not list $option"
done
rm "$dir/help"

code=0
"$batch" --steps 5 --p1 abc --csv "$dir/refused.csv" > "$dir/out" 2> "$dir/err" || code=$?
[ "$code" = 2 ] || fail "a refused option exits with $code"
[ "$(wc -l < "$dir/err")" = 1 ] || fail "a refused option gives $(wc -l < "$dir/err") lines on stderr"
[ ! -s "$dir/out" ] || fail "a refused option prints on stdout"
[ ! -e "$dir/refused.csv" ] || fail "a refused option leaves its CSV"

# Above the byte lattice's 16777216 cells the lattice lives as bits alone:
# all its cells counted, a consensus found, replicas as the single run.
cells=$((4097 * 4096))
out=$("$batch" --width 4097 --height 4096 --p1 1 --until-consensus --max-steps 10) || fail "a full 4097 x 4096 run exits with $?"
[ "$out" = "$(printf 'seed,steps,ones,consensus\n1,0,%s,1' "$cells")" ] || fail "a full 4097 x 4096 run prints $out"
single=$("$batch" --width 4097 --height 4096 --seed 8 --steps 200000 | tail -n 1) || fail "a 4097 x 4096 run exits with $?"
replicas=$("$batch" --width 4097 --height 4096 --seed 7 --steps 200000 --replicas 2 --threads 2 | tail -n 1) \
  || fail "4097 x 4096 replicas exit with $?"
[ "$single" = "$replicas" ] || fail "a 4097 x 4096 run prints $single, its replica $replicas"
ones=$(echo "$single" | cut -d , -f 3)
[ "$ones" -gt 0 ] && [ "$ones" -lt "$cells" ] || fail "a 4097 x 4096 run at P = 0.5 ends with $ones ones"
# Its --output holds the header and every row, with as many ones as it counted.
"$batch" --width 4097 --height 4096 --seed 8 --steps 200000 --output "$dir/large.spn" > /dev/null \
  || fail "a 4097 x 4096 run with --output exits with $?"
[ "$(head -n 1 "$dir/large.spn")" = "$(printf 'W = 4097, H = 4096\r')" ] || fail "the 4097 x 4096 lattice file's header"
[ "$(wc -l < "$dir/large.spn")" = 4097 ] || fail "the 4097 x 4096 lattice file has $(wc -l < "$dir/large.spn") lines"
[ "$(tail -n +2 "$dir/large.spn" | tr -cd 1 | wc -c)" = "$ones" ] || fail "the 4097 x 4096 lattice file's ones"
# Read back straight into bits: the same lattice, written again byte for byte.
"$batch" --input "$dir/large.spn" --steps 0 --output "$dir/again.spn" > "$dir/out" || fail "--input of 4097 x 4096 exits with $?"
[ "$(tail -n 1 "$dir/out")" = "1,0,$ones,none" ] || fail "--input of 4097 x 4096 prints $(tail -n 1 "$dir/out")"
cmp -s "$dir/large.spn" "$dir/again.spn" || fail "the 4097 x 4096 lattice read and written again differs"
# Its picture shrunk at 1/16: a pixel for each 16 x 16 cells, the last column's of one.
"$batch" --input "$dir/large.spn" --steps 0 --png "$dir/large.png" --png-scale 1/16 > /dev/null \
  || fail "--png-scale 1/16 of 4097 x 4096 exits with $?"
# (its width and height: bytes 16 to 23 of the file, in its header IHDR)
size=$(od -An -tu1 -j16 -N8 "$dir/large.png" | tr -s ' ' | sed 's/^ //')
[ "$size" = "0 0 1 1 0 0 1 0" ] || fail "the shrunk picture's width and height bytes are $size"
rm "$dir/large.png"
rm "$dir/large.spn" "$dir/again.spn"

# A sweep over such a size: every cell counted in its runs.
"$batch" sweep --sizes 4097x4096 --p1 1 --replicas 2 --max-steps 1000 --out "$dir/large-sweep" > /dev/null 2>&1 \
  || fail "a sweep of 4097 x 4096 exits with $?"
[ "$(cut -d , -f 1-8 "$dir/large-sweep/runs.csv" | tail -n +2)" = "$(printf '4097,4096,1,1,%s,0,%s,1\n' 1 "$cells" 2 "$cells")" ] \
  || fail "a sweep of 4097 x 4096 ran $(cat "$dir/large-sweep/runs.csv")"
rm -r "$dir/large-sweep"
code=0
"$batch" sweep --sizes 20,4097x4096 --p1 1 --max-steps 10 --observe 0.1 --out "$dir/large-sweep" > "$dir/out" 2> "$dir/err" \
  || code=$?
[ "$code" = 2 ] && [ ! -e "$dir/large-sweep" ] || fail "--observe of a 4097 x 4096 sweep exits with $code"
[ "$(cat "$dir/err")" = "vellomar-batch: --observe needs the lattice at one byte a cell, at most 16777216 cells; 4097 x 4096 is more" ] \
  || fail "--observe of a 4097 x 4096 sweep: $(cat "$dir/err")"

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

# A descriptor the process holds is written through, in place: the file the
# shell opened keeps what it had, and the results follow in the order written
# (the CSV, then the summary when both share the descriptor).
"$batch" --steps 3 --csv "$dir/plain.csv" > "$dir/plain.out" || fail "a plain run exits with $?"
ln -s /dev/stdout "$dir/to-stdout"
# Runs with --csv $2 and descriptor $1 appending to log; checks the log.
csv_through() {
  printf 'earlier\n' > "$dir/log"
  case $1 in
    1) "$batch" --steps 3 --csv "$2" >> "$dir/log" 2> "$dir/err" ;;
    2) "$batch" --steps 3 --csv "$2" 2>> "$dir/log" > "$dir/out" ;;
    7) "$batch" --steps 3 --csv "$2" 7>> "$dir/log" > "$dir/out" 2> "$dir/err" ;;
  esac || fail "--csv $2 exits with $?"
  { printf 'earlier\n'; cat "$dir/plain.csv"; [ "$1" = 1 ] && cat "$dir/plain.out"; } > "$dir/expected"
  cmp -s "$dir/expected" "$dir/log" || fail "--csv $2 into a file opened for appending: $(cat "$dir/log")"
}
csv_through 1 /dev/stdout
csv_through 1 /dev/fd/1
csv_through 1 /proc/self/fd/1
csv_through 1 "$dir/to-stdout"
csv_through 2 /dev/stderr
csv_through 7 /dev/fd/7
csv_through 7 /proc/self/fd/7
# The lattice file the same way, before the summary.
"$batch" --width 4 --height 3 --steps 3 --output "$dir/plain.spn" > "$dir/plain-spn.out" || fail "a plain run exits with $?"
printf 'earlier\n' > "$dir/log"
"$batch" --width 4 --height 3 --steps 3 --output /dev/stdout >> "$dir/log" || fail "--output /dev/stdout exits with $?"
{ printf 'earlier\n'; cat "$dir/plain.spn" "$dir/plain-spn.out"; } | cmp -s - "$dir/log" \
  || fail "--output /dev/stdout into a file opened for appending: $(cat "$dir/log")"
# Opened by the shell without appending: written at the descriptor's place.
"$batch" --steps 3 --csv /dev/stdout > "$dir/log" || fail "--csv /dev/stdout into a new file exits with $?"
cat "$dir/plain.csv" "$dir/plain.out" | cmp -s - "$dir/log" || fail "--csv /dev/stdout into a new file: $(cat "$dir/log")"
# A descriptor open only for reading is refused before the run, and its file stays.
printf 'kept\n' > "$dir/read-only"
code=0
"$batch" --steps 3 --csv /dev/fd/7 7< "$dir/read-only" > "$dir/out" 2> "$dir/err" || code=$?
[ "$code" = 2 ] || fail "--csv to a descriptor open for reading exits with $code"
[ "$(cat "$dir/read-only")" = kept ] || fail "--csv to a descriptor open for reading changed its file"

# The memory limits below cannot hold a program built with AddressSanitizer,
# which reserves terabytes of address space for itself at start.
if readelf -d "$batch" | grep -q 'libasan'; then
  echo "skipped under AddressSanitizer: the runs under a memory limit"
else
  # Inputs of endless or huge zeros are refused as they are read, never read
  # whole: under a memory limit far below their size, at once.
  truncate -s 2G "$dir/sparse.spn"
  printf 'W = 3, H = 3\n' > "$dir/sparse-header.spn"
  truncate -s 2G "$dir/sparse-header.spn"
  for input in /dev/zero "$dir/sparse.spn" "$dir/sparse-header.spn"; do
    code=0
    (ulimit -v 400000; timeout 20 "$batch" --input "$input" --steps 1 > "$dir/out" 2> "$dir/err") || code=$?
    [ "$code" = 2 ] || fail "--input $input exits with $code: $(cat "$dir/err")"
    [ "$(wc -l < "$dir/err")" = 1 ] || fail "--input $input gives $(wc -l < "$dir/err") lines on stderr"
  done
  rm "$dir/sparse.spn" "$dir/sparse-header.spn"

  # A lattice held as bits alone that the memory cannot hold (65536 x 65536
  # takes 513 MiB) is refused before any work: nothing on standard output,
  # one line on stderr; with replicas, for all the runs side by side.
  for runs in "--replicas 1" "--replicas 4 --threads 2"; do
    code=0
    (ulimit -v 400000; timeout 60 "$batch" --width 65536 --height 65536 --steps 10 $runs > "$dir/out" 2> "$dir/err") \
      || code=$?
    [ "$code" = 2 ] || fail "a lattice beyond the memory ($runs) exits with $code: $(cat "$dir/err")"
    [ ! -s "$dir/out" ] || fail "a lattice beyond the memory ($runs) printed $(cat "$dir/out")"
    [ "$(wc -l < "$dir/err")" = 1 ] && grep -q '^vellomar-batch: not enough memory for .* of 65536 x 65536 cells' "$dir/err" \
      || fail "a lattice beyond the memory ($runs): $(cat "$dir/err")"
  done

  # ... and a sweep over such lattices, one for each thread.
  code=0
  (ulimit -v 400000; timeout 60 "$batch" sweep --sizes 65536 --p1 0.5 --replicas 2 --threads 2 --max-steps 10 \
    --out "$dir/huge" > "$dir/out" 2> "$dir/err") || code=$?
  [ "$code" = 2 ] || fail "a sweep of lattices beyond the memory exits with $code: $(cat "$dir/err")"
  [ "$(cat "$dir/err")" = "vellomar-batch: not enough memory for lattices of 65536 x 65536 cells at one bit a cell, 2 side by side: 2049 MiB cannot be had" ] \
    || fail "a sweep of lattices beyond the memory: $(cat "$dir/err")"
  [ ! -e "$dir/huge" ] || fail "a sweep of lattices beyond the memory made its folder"

  # A sweep too large for memory (10000 sizes x 10000 values of P, 100 million
  # points) is refused before anything is made.
  sizes=$(seq -s , -f '1x%.0f' 1 10000)
  code=0
  (ulimit -v 2000000; timeout 60 "$batch" sweep --sizes "$sizes" --p1 0:0.9999:0.0001 --max-steps 10 --out "$dir/huge" \
    > "$dir/out" 2> "$dir/err") || code=$?
  [ "$code" = 2 ] || fail "a sweep too large for memory exits with $code: $(tail -c 200 "$dir/err")"
  [ "$(cat "$dir/err")" = "vellomar-batch: a sweep of 100000000 points does not fit in memory" ] \
    || fail "a sweep too large for memory: $(tail -c 200 "$dir/err")"
  [ ! -e "$dir/huge" ] || fail "a sweep too large for memory made its folder"
fi

# Results that cannot reach standard output: one line on stderr and exit 1,
# whether the disk is full, the descriptor is closed or a small file system
# fills up halfway.
one_failure() {
  code=0
  "$@" 2> "$dir/err" || code=$?
  [ "$code" = 1 ] || fail "$1 ... $(tail -c 40 "$dir/err") exits with $code when its results are lost"
  [ "$(wc -l < "$dir/err")" = 1 ] || fail "lost results give $(wc -l < "$dir/err") lines on stderr: $(cat "$dir/err")"
}
one_failure "$batch" --steps 10 --replicas 3 > /dev/full
one_failure "$batch" --steps 10 --replicas 3 >&-
one_failure "$batch" --steps 10 > /dev/full
one_failure "$batch" --help > /dev/full
one_failure "$batch" sweep --sizes 6 --p1 0.5 --replicas 2 --max-steps 1e4 --out "$dir/sweep-full" > /dev/full
# A 64 KB tmpfs takes part of 6000 result lines; mounting needs root.
if [ "$(id -u)" = 0 ]; then
  mkdir "$dir/small"
  mount -t tmpfs -o size=64k tmpfs "$dir/small" && small="$dir/small"
  [ -n "$small" ] || fail "cannot mount a 64 KB tmpfs"
  one_failure "$batch" --steps 0 --replicas 6000 > "$small/results"
  # The lines that reached the disk are whole: a line cut by the full disk goes.
  [ "$(tail -c 1 "$small/results" | od -An -tx1 | tr -d ' ')" = 0a ] || fail "a full disk left a result line in part"
  awk -F, 'NF != 4 { exit 1 }' "$small/results" || fail "a full disk left a result line in part"
  # A CSV that fills the small disk: the lattice file stays as it was, and
  # neither file is left in part.
  rm -f "$small/results"
  printf 'old\n' > "$dir/old.spn"
  one_failure "$batch" --steps 20000 --csv "$small/run.csv" --output "$dir/old.spn" > "$dir/out"
  [ "$(cat "$dir/old.spn")" = old ] || fail "a CSV that filled the disk let the lattice file be replaced"
  [ -z "$(ls "$small")" ] || fail "a CSV that filled the disk left $(ls "$small")"
  # A sweep whose runs.csv fills the small disk: cut back to its last whole
  # row, and no summary of rows that were lost.
  one_failure "$batch" sweep --sizes 3 --p1 0.5 --replicas 5000 --max-steps 1e3 --threads 1 --out "$small/sweep" \
    > "$dir/out"
  [ "$(tail -c 1 "$small/sweep/runs.csv" | od -An -tx1 | tr -d ' ')" = 0a ] || fail "a full disk left a row in part"
  awk -F, 'NF != 11 { exit 1 }' "$small/sweep/runs.csv" || fail "a full disk left a row in part"
  [ ! -e "$small/sweep/summary.csv" ] || fail "a full disk left a summary"
  rm -r "$small/sweep"
  umount "$small" && small=
else
  echo "not root: the full tmpfs case is left out"
fi

# As an ordinary user (uid 65534 when run as root), in a folder of someone
# else's that takes no new file: a file the user may write is written in
# place, as a direct write would be, and one the user may not write is refused.
if [ "$(id -u)" = 0 ]; then
  mkdir -m 755 "$dir/theirs"
  printf 'old lattice, longer than the new one will be....................................\n' > "$dir/theirs/keep.spn"
  printf 'old\n' > "$dir/theirs/locked.spn"
  chmod 666 "$dir/theirs/keep.spn"
  chmod 644 "$dir/theirs/locked.spn"
  chmod 711 "$dir"
  as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
  as_nobody "$batch" --width 3 --height 2 --steps 5 --output "$dir/theirs/keep.spn" > "$dir/out" 2> "$dir/err" \
    || fail "a writable file in someone else's folder: exit $?, $(cat "$dir/err")"
  [ "$(head -n 1 "$dir/theirs/keep.spn")" = "$(printf 'W = 3, H = 2\r')" ] || fail "keep.spn was not written"
  [ "$(wc -c < "$dir/theirs/keep.spn")" = 30 ] || fail "keep.spn keeps old bytes: $(wc -c < "$dir/theirs/keep.spn")"
  code=0
  as_nobody "$batch" --steps 5 --output "$dir/theirs/locked.spn" > "$dir/out" 2> "$dir/err" || code=$?
  [ "$code" = 2 ] || fail "a file the user may not write in someone else's folder: exit $code"
  [ "$(cat "$dir/theirs/locked.spn")" = old ] || fail "locked.spn changed"
  [ "$(ls "$dir/theirs")" = "$(printf 'keep.spn\nlocked.spn')" ] || fail "left in the folder: $(ls "$dir/theirs")"
  # A folder the user may write but not read: the save cannot sync it, and
  # still succeeds, as a direct write would.
  mkdir -m 300 "$dir/blind"
  chown 65534 "$dir/blind"
  as_nobody "$batch" --steps 5 --output "$dir/blind/final.spn" > "$dir/out" 2> "$dir/err" \
    || fail "a folder the user may not read: exit $?, $(cat "$dir/err")"
  [ "$(ls "$dir/blind")" = final.spn ] || fail "left in the unreadable folder: $(ls "$dir/blind")"
  chmod 700 "$dir"
fi
