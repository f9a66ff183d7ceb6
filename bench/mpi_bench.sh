#!/bin/sh
# Runs per second of a replica run as one process and as an MPI job of 1, 2
# and 3 ranks on this machine; each rank keeps its default of a thread per
# core. Run by hand (README, "On a cluster"); it is no test.
#   bench/mpi_bench.sh build/batch/vellomar-batch [replicas] [repeats]
set -eu
batch="$1"
replicas="${2:-400}"
repeats="${3:-3}"
options="--width 50 --height 50 --until-consensus --max-steps 100000000 --seed 1 --replicas $replicas"
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
out=$(mktemp)
trap 'rm -f "$out"' EXIT

# The best of the repeats, in runs per second.
measure() {
  best=0
  for _ in $(seq "$repeats"); do
    start=$(date +%s.%N)
    # shellcheck disable=SC2086
    "$@" $options > "$out"
    end=$(date +%s.%N)
    best=$(echo "$replicas $start $end $best" | awk '{ r = $1 / ($3 - $2); print (r > $4 ? r : $4) }')
  done
  echo "$best"
}

echo "replicas of 50 x 50 to consensus, $replicas a run, best of $repeats, $(nproc) cores"
printf '%-22s %10s\n' "processes" "runs/s"
printf '%-22s %10.1f\n' "1 (no mpirun)" "$(measure "$batch")"
for ranks in 1 2 3; do
  printf '%-22s %10.1f\n' "$ranks (mpirun)" "$(measure mpirun -q --oversubscribe -n "$ranks" "$batch")"
done
