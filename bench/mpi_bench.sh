#!/bin/sh
# Runs per second of a sweep as one process and as an MPI job of 1, 2 and 3
# ranks on this machine; each rank keeps its default of a thread per core.
# Run by hand (README, "On a cluster"); it is no test.
#   bench/mpi_bench.sh build/batch/vellomar-batch [replicas] [repeats]
set -eu
batch="$1"
replicas="${2:-100}"
repeats="${3:-3}"
points=3
runs=$((points * replicas))
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
options="sweep --sizes 50 --p1 0.4,0.5,0.6 --replicas $replicas --seed 1 --max-steps 1e8 --out $folder"
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1

# The best of the repeats, in runs per second.
measure() {
  best=0
  for _ in $(seq "$repeats"); do
    start=$(date +%s.%N)
    # shellcheck disable=SC2086
    "$@" $options > /dev/null
    end=$(date +%s.%N)
    best=$(echo "$runs $start $end $best" | awk '{ r = $1 / ($3 - $2); print (r > $4 ? r : $4) }')
  done
  echo "$best"
}

echo "a sweep of 50 x 50 to consensus, $points points of $replicas runs, best of $repeats, $(nproc) cores"
printf '%-22s %10s\n' "processes" "runs/s"
printf '%-22s %10.1f\n' "1 (no mpirun)" "$(measure "$batch")"
for ranks in 1 2 3; do
  printf '%-22s %10.1f\n' "$ranks (mpirun)" "$(measure mpirun -q --oversubscribe -n "$ranks" "$batch")"
done
