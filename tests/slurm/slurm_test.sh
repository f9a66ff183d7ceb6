#!/bin/bash
# The job script on a real single-node Slurm started here: munge with its own
# key and socket, slurmctld and slurmd with a slurm.conf written for this
# host, ports and folders of their own. The job (2 tasks on the one node)
# must give the bytes of a single-process run. The daemons are stopped by
# their process ids, and every wait is bounded.
set -euo pipefail
batch=$(realpath "$1")
script=$(realpath "$2")
dir=$(mktemp -d)
pids=()
fail() {
  echo "FAIL: $*" >&2
  for log in slurmctld.log slurmd.log munged.log job.log; do
    [ -f "$dir/$log" ] && { echo "--- $log" >&2; tail -n 20 "$dir/$log" >&2; }
  done
  exit 1
}
stopDaemons() {
  local pid tries
  for pid in "${pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || continue
    for tries in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  done
  pids=()
}
cleanup() {
  stopDaemons
  rm -rf "$dir"
}
trap cleanup EXIT

# Waits up to $1 tenths of a second for the command after it to succeed.
waitFor() {
  local tries=$1
  shift
  until "$@" > /dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# A free port on the loopback, from a range that nothing else here uses.
freePort() {
  local port
  for port in $(shuf -i 20000-29999 -n 50); do
    if ! ss -Htln "sport = :$port" | grep -q .; then
      echo "$port"
      return
    fi
  done
  fail "no free port"
}

for tool in munged mungekey slurmctld slurmd sbatch sinfo; do
  command -v "$tool" > /dev/null || fail "$tool is not installed (scripts/install-deps.sh installs it)"
done

# munge: a key of its own and a socket in the test's folder.
mkdir -m 700 "$dir/munge"
mungekey -c -k "$dir/munge/munge.key"
socket="$dir/munge/munge.socket"
munged -F -f --key-file="$dir/munge/munge.key" --socket="$socket" --pid-file="$dir/munge/munged.pid" \
  --seed-file="$dir/munge/munged.seed" --log-file="$dir/munged.log" > "$dir/munged.out" 2>&1 &
pids+=($!)
waitFor 100 test -S "$socket" || fail "munged did not start"

host=$(hostname -s)
ctldPort=$(freePort)
slurmdPort=$(freePort)
[ "$ctldPort" != "$slurmdPort" ] || slurmdPort=$((ctldPort + 1))
mkdir "$dir/state" "$dir/spool" "$dir/job"
export SLURM_CONF="$dir/slurm.conf"
cat > "$SLURM_CONF" <<EOF
ClusterName=vellomartest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctldPort
SlurmdPort=$slurmdPort
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
JobAcctGatherType=jobacct_gather/none
SlurmdParameters=config_overrides
ReturnToService=2
MpiDefault=none
MailProg=/bin/true
NodeName=$host NodeAddr=127.0.0.1 CPUs=2 State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF

slurmctld -D -i -f "$SLURM_CONF" > "$dir/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -N "$host" -f "$SLURM_CONF" > "$dir/slurmd.out" 2>&1 &
pids+=($!)
nodeIdle() { [ "$(sinfo -h -N -o %T 2>/dev/null)" = idle ]; }
waitFor 600 nodeIdle || fail "the node is not idle after 60 s: $(sinfo -N 2>&1)"

options="--sizes 30,12x8 --p1 0.3:0.5:0.1 --replicas 6 --seed 11 --max-steps 1e7 --threads 1"
# shellcheck disable=SC2086
"$batch" sweep $options --out "$dir/alone" > /dev/null

code=0
OUT_DIR="$dir/job/results" VELLOMAR_BATCH="$batch" SWEEP_OPTIONS="$options" \
  timeout 300 sbatch --wait --quiet --nodes=1 --ntasks-per-node=2 --exclusive --time=30 --chdir="$dir/job" \
  --output="$dir/job.log" "$script" || code=$?
[ "$code" = 0 ] || fail "the job ends with $code: $(cat "$dir/job.log")"
for file in runs.csv summary.csv; do
  cmp -s "$dir/alone/$file" "$dir/job/results/$file" || fail "the job's $file differs from one process's"
done
grep -q "results in $dir/job/results" "$dir/job.log" || fail "the job's log: $(cat "$dir/job.log")"

# A rank killed mid-job: Slurm ends the step, and rank 0 names the rank in
# one line of the job's log; the lines written stay whole.
long="--sizes 100 --p1 0.5 --max-steps 1e8 --seed 3"
jobId=$(OUT_DIR="$dir/job/cut" VELLOMAR_BATCH="$batch" SWEEP_OPTIONS="$long --replicas 1000 --threads 1" \
  sbatch --parsable --nodes=1 --ntasks-per-node=2 --exclusive --time=30 --chdir="$dir/job" \
  --output="$dir/cut.log" "$script")
someLines() { [ "$(wc -l 2>/dev/null < "$dir/job/cut/runs.csv" || echo 0)" -ge 4 ]; }
waitFor 600 someLines || fail "no lines from the long job in 60 s"
rank1=
for pid in $(pgrep -x vellomar-batch); do
  environ=$(tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null || true)
  if grep -qx "SLURM_CONF=$SLURM_CONF" <<< "$environ" && grep -qx "SLURM_JOB_ID=$jobId" <<< "$environ" &&
     grep -qx "PMIX_RANK=1" <<< "$environ"; then
    rank1=$pid
  fi
done
[ -n "$rank1" ] || fail "rank 1 of job $jobId not found"
kill -KILL "$rank1"
jobGone() { [ -z "$(squeue -h -j "$jobId" 2>/dev/null)" ]; }
waitFor 600 jobGone || fail "job $jobId goes on 60 s after its rank 1 was killed"
[ "$(grep -c '^vellomar-batch:' "$dir/cut.log")" = 1 ] || fail "the job's log: $(cat "$dir/cut.log")"
grep -q '^vellomar-batch: rank 1 died or was killed' "$dir/cut.log" || fail "the job's log: $(cat "$dir/cut.log")"
rows=$(($(wc -l < "$dir/job/cut/runs.csv") - 1))
[ "$rows" -lt 1000 ] || fail "the job ran to its end"
# shellcheck disable=SC2086
timeout 120 "$batch" sweep $long --replicas "$rows" --out "$dir/expected" > /dev/null
cmp -s "$dir/expected/runs.csv" "$dir/job/cut/runs.csv" || fail "the rows kept differ from one process's"

# A job put back in the queue while it runs, first by the administrator
# (scontrol requeue), then by its own script as at its time limit (USR1 to
# the batch shell): each run of it goes on where the one before stopped, and
# the finished folder is that of one process's sweep.
requeued="--sizes 100 --p1 0.3:0.7:0.1 --replicas 60 --seed 5 --max-steps 1e8"
# shellcheck disable=SC2086
timeout 300 "$batch" sweep $requeued --threads 2 --out "$dir/requeued.alone" > /dev/null
jobId=$(OUT_DIR="$dir/job/requeued" VELLOMAR_BATCH="$batch" SWEEP_OPTIONS="$requeued --threads 1" \
  sbatch --parsable --nodes=1 --ntasks-per-node=2 --exclusive --time=30 --chdir="$dir/job" \
  --output="$dir/requeued.log" "$script")
rowsAtLeast() { [ "$(wc -l 2>/dev/null < "$dir/job/requeued/runs.csv" || echo 0)" -ge "$1" ]; }
goneOn() { grep -q "run $1 after a requeue" "$dir/requeued.log"; }
# Slurm holds a requeued job back for two minutes; the test lets it start as
# soon as it waits in the queue again.
pendingAfter() { scontrol show job "$jobId" | grep -q "Restarts=$1" && squeue -h -t PD -j "$jobId" | grep -q .; }
startNow() {
  waitFor 600 pendingAfter "$1" || fail "job $jobId is not back in the queue 60 s after requeue $1"
  scontrol update JobId="$jobId" StartTime=now
}
waitFor 600 rowsAtLeast 20 || fail "no rows from the job to requeue in 60 s"
scontrol requeue "$jobId"
startNow 1
waitFor 1800 goneOn 1 || fail "job $jobId did not run again in 180 s after scontrol requeue: $(cat "$dir/requeued.log")"
rows=$(wc -l < "$dir/job/requeued/runs.csv")
waitFor 1200 rowsAtLeast $((rows + 20)) || fail "the requeued job wrote no 20 more rows in 120 s"
scancel --batch --signal=USR1 "$jobId"
startNow 2
waitFor 1800 goneOn 2 || fail "job $jobId did not requeue itself on USR1: $(cat "$dir/requeued.log")"
waitFor 3000 jobGone || fail "job $jobId goes on 300 s after its last requeue"
grep -q "results in $dir/job/requeued" "$dir/requeued.log" || fail "the requeued job's log: $(cat "$dir/requeued.log")"
for file in runs.csv summary.csv plots.gp sweep-options.txt; do
  cmp -s "$dir/requeued.alone/$file" "$dir/job/requeued/$file" || fail "the requeued job's $file differs from one process's"
done

stopDaemons
echo "slurm_test: passed"
