#!/bin/bash
# A Model Vellomar study on a Slurm cluster: `vellomar-batch sweep` as one MPI
# job across the allocated nodes, rank 0 writing the results. Submit with
#   sbatch scripts/slurm/sweep.sbatch
# and change the lines below (or override them on sbatch's command line:
# sbatch --nodes=8 ...; OUT_DIR=... sbatch ...).
#
#SBATCH --job-name=vellomar
#SBATCH --nodes=2
# One rank per node: each rank uses every core of its node through threads.
#SBATCH --ntasks-per-node=1
#SBATCH --exclusive
#SBATCH --time=04:00:00
#SBATCH --output=vellomar-%j.log
#SBATCH --open-mode=append
# Put back in the queue when the time limit is near (USR1 five minutes
# before it, to this script) or a node fails, to go on where it was.
#SBATCH --requeue
#SBATCH --signal=B:USR1@300

# The folder that receives the results (runs.csv, summary.csv and the
# pictures), the runner, and the sweep (every option but --out).
OUT_DIR=${OUT_DIR:-vellomar-$SLURM_JOB_ID}
VELLOMAR_BATCH=${VELLOMAR_BATCH:-vellomar-batch}
SWEEP_OPTIONS=${SWEEP_OPTIONS:---sizes 200,400 --p1 0.40:0.60:0.02 --replicas 200 --seed 1 --max-steps 1e11}

set -euo pipefail
# Near the time limit the job puts itself back in the queue; Slurm then ends
# this run of it, whose rows of runs.csv are whole up to then.
requeue() {
  echo "vellomar: the time limit is near; the job goes back in the queue to go on"
  scontrol requeue "$SLURM_JOB_ID"
}
trap requeue USR1
# A job run again after a requeue (SLURM_RESTART_COUNT set) goes on with the
# sweep it began in its folder.
if [ "${SLURM_RESTART_COUNT:-0}" -gt 0 ] && [ -f "$OUT_DIR/sweep-options.txt" ]; then
  echo "vellomar: run $SLURM_RESTART_COUNT after a requeue, going on with $OUT_DIR"
  sweep=(sweep --resume --out "$OUT_DIR")
else
  # shellcheck disable=SC2206
  sweep=(sweep $SWEEP_OPTIONS --out "$OUT_DIR")
fi
# srun starts the ranks and hands them their places through PMIx (Debian's
# Open MPI and Slurm both speak it). --kill-on-bad-exit ends the whole step
# when a rank dies, and rank 0 then names it in one line on the job's log.
# In the background, so that the signal's trap runs at once.
srun --mpi=pmix --kill-on-bad-exit=1 "$VELLOMAR_BATCH" "${sweep[@]}" &
step=$!
code=0
wait "$step" || code=$?
# A trap ends the wait early; the step goes on until Slurm ends it.
while kill -0 "$step" 2> /dev/null; do
  wait "$step" || code=$?
done
[ "$code" = 0 ] || exit "$code"
echo "vellomar: results in $OUT_DIR"
