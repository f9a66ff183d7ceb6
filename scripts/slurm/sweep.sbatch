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

# The folder that receives the results (runs.csv, summary.csv and the
# pictures), the runner, and the sweep (every option but --out).
OUT_DIR=${OUT_DIR:-vellomar-$SLURM_JOB_ID}
VELLOMAR_BATCH=${VELLOMAR_BATCH:-vellomar-batch}
SWEEP_OPTIONS=${SWEEP_OPTIONS:---sizes 200,400 --p1 0.40:0.60:0.02 --replicas 200 --seed 1 --max-steps 1e11}

set -euo pipefail
# srun starts the ranks and hands them their places through PMIx (Debian's
# Open MPI and Slurm both speak it). --kill-on-bad-exit ends the whole step
# when a rank dies, and rank 0 then names it in one line on the job's log.
# shellcheck disable=SC2086
srun --mpi=pmix --kill-on-bad-exit=1 "$VELLOMAR_BATCH" sweep $SWEEP_OPTIONS --out "$OUT_DIR"
echo "vellomar: results in $OUT_DIR"
