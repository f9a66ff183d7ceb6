# shellcheck shell=bash
# The check the end-to-end tests make of a series the plot "Przebieg" saved
# after Random on a fresh program: every row, the header included, is the
# batch runner's row at the same step for the same start (the desktop
# programs' original generator from its first state, seed 1). The rows lie
# at frames' ends, and the last wherever Stop ended a frame, which the batch
# runner's last row, at the same step, matches.

# series_matches_batch <saved CSV> <vellomar-batch> <side> <folder for the batch CSV> [open|periodic]
series_matches_batch() {
  local saved=$1 batch=$2 side=$3 folder=$4 edges=${5:-open} last
  [ -s "$saved" ] || return 1
  last=$(tail -n 1 "$saved" | cut -d, -f1)
  [[ $last =~ ^[0-9]+$ ]] || return 1
  "$batch" --generator original --width "$side" --height "$side" --p1 0.5 --seed 1 --boundary "$edges" \
    --csv "$folder/batch.csv" --steps "$last" --every 1000 >/dev/null || return 1
  # Every saved line is a line of the batch runner's file, and there are some.
  [ "$(wc -l <"$saved")" -ge 3 ] && ! grep -vxFf "$folder/batch.csv" "$saved" >/dev/null
}
