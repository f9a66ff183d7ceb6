#!/bin/bash
# A Model Vellomar study on a Slurm cluster: vellomar-batch as one MPI job
# across the allocated nodes, rank 0 writing the results. Submit with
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

# The folder that receives the results, the runner, and what to run.
OUT_DIR=${OUT_DIR:-vellomar-$SLURM_JOB_ID}
VELLOMAR_BATCH=${VELLOMAR_BATCH:-vellomar-batch}
RUN_OPTIONS=${RUN_OPTIONS:---width 200 --height 200 --p1 0.5 --until-consensus --max-steps 100000000000 --replicas 1000 --seed 1}

set -euo pipefail
mkdir -p "$OUT_DIR"
# srun starts the ranks and hands them their places through PMIx (Debian's
# Open MPI and Slurm both speak it). --kill-on-bad-exit ends the whole step
# when a rank dies, and rank 0 then names it in one line on the job's log.
# shellcheck disable=SC2086
srun --mpi=pmix --kill-on-bad-exit=1 "$VELLOMAR_BATCH" $RUN_OPTIONS > "$OUT_DIR/replicas.csv"
echo "vellomar: results in $OUT_DIR"
