#!/bin/sh
# vellomar-batch as an MPI job under mpirun: the same bytes as one process,
# refused options in one line, and a lost rank named in one line with whole
# lines before it. Every wait is bounded.
set -eu
batch="$1"
mpirun="$2"
dir=$(mktemp -d)
mpirun_pid=
cleanup() {
  [ -z "$mpirun_pid" ] || kill -KILL "$mpirun_pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The tests run as root on the build machines; mpirun refuses root without these.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
# When a rank dies mpirun sends the others SIGTERM and, by default one second
# later, SIGKILL: rank 0 names the lost rank in that window, which a loaded
# machine can take from it. Five seconds leave it time to run.
export OMPI_MCA_odls_base_sigkill_timeout=5
# -q keeps mpirun's own notices out: the runner's line is the one a user reads.
job() { timeout 120 "$mpirun" -q --oversubscribe -n "$@"; }

printf 'W = 8, H = 3\r\n1 1 0 0 1 0 1 1\r\n0 0 0 1 1 1 0 1\r\n1 0 1 0 0 1 1 0\r\n' > "$dir/start.spn"

# A lattice past the byte lattice's cells, which the leader reads into bits
# and hands to the other ranks as its words.
"$batch" --width 4097 --height 4096 --steps 0 --output "$dir/large.spn" > /dev/null || fail "writing large.spn exits with $?"

# Runs of very different lengths, so that the ranks finish out of order.
for start in "--width 40 --height 30 --p1 0.45 --until-consensus --max-steps 3000000 --replicas 40 --seed 4294967290" \
             "--input $dir/large.spn --steps 100000 --replicas 8 --threads 1" \
             "--input $dir/start.spn --steps 20000 --replicas 7 --threads 2" \
             "--width 30 --height 20 --until-consensus --max-steps 3000000 --replicas 12 --seed 7 --generator pcg64 --sites uniform --belief 0.7" \
             "--width 30 --height 20 --until-consensus --max-steps 3000000 --replicas 12 --seed 7 --boundary periodic"; do
  # shellcheck disable=SC2086
  "$batch" $start > "$dir/alone" 2> "$dir/alone.err" || fail "a single process exits with $? for $start"
  [ "$(wc -l < "$dir/alone")" -gt 7 ] || fail "a single process printed $(wc -l < "$dir/alone") lines"
  for ranks in 1 2 3; do
    code=0
    # shellcheck disable=SC2086
    job "$ranks" "$batch" $start > "$dir/job" 2> "$dir/job.err" || code=$?
    [ "$code" = 0 ] || fail "$ranks ranks exit with $code for $start: $(cat "$dir/job.err")"
    [ ! -s "$dir/job.err" ] || fail "$ranks ranks write on stderr: $(cat "$dir/job.err")"
    cmp -s "$dir/alone" "$dir/job" || fail "$ranks ranks print other bytes than one process for $start"
  done
done
rm "$dir/large.spn"

# Refused on every rank, told once.
while IFS='|' read -r options message; do
  code=0
  # shellcheck disable=SC2086
  job 3 "$batch" $options > "$dir/out" 2> "$dir/err" || code=$?
  [ "$code" = 2 ] || fail "refusing '$options' exits with $code"
  [ "$(wc -l < "$dir/err")" = 1 ] || fail "refusing '$options' gives $(wc -l < "$dir/err") lines: $(cat "$dir/err")"
  grep -qF -- "$message" "$dir/err" || fail "refusing '$options' says: $(cat "$dir/err")"
  [ ! -s "$dir/out" ] || fail "refusing '$options' prints on stdout"
done <<EOF
--steps 5 --p1 abc --replicas 4|Could not convert
--steps 5 --input $dir/missing.spn --replicas 4|cannot open $dir/missing.spn
--steps 5 --replicas 4 --csv $dir/run.csv|leave them out with --replicas
--until-consensus --replicas 4|--max-steps
sweep --sizes 10 --p1 0.3:0.7:0.15 --max-steps 100 --out $dir/refused|does not divide the range
sweep --sizes 10 --p1 0.5 --belief 2 --max-steps 100 --out $dir/refused|--belief must be a probability
sweep --sizes 10 --p1 0.5 --max-steps 100 --out /dev/null/refused|cannot make the folder /dev/null/refused
EOF
[ "$(ls "$dir")" = "$(printf 'alone\nalone.err\nerr\njob\njob.err\nout\nstart.spn')" ] || fail "files left: $(ls "$dir")"

# A sweep: the same runs.csv, summary.csv, pictures and standard output as
# one process; the runs of the larger lattice near 0.5 are far longer; each
# point on open and on periodic edges.
sweep="sweep --sizes 24,6x5 --p1 0.3:0.7:0.1 --replicas 6 --seed 7 --max-steps 3e6 --boundary open,periodic --out $dir/sweep"
# shellcheck disable=SC2086
"$batch" $sweep > "$dir/alone" 2> "$dir/alone.err" || fail "a single process exits with $? for $sweep"
mv "$dir/sweep" "$dir/sweep.alone"
[ "$(wc -l < "$dir/sweep.alone/runs.csv")" = 121 ] || fail "the sweep wrote $(wc -l < "$dir/sweep.alone/runs.csv") lines"
for ranks in 1 3; do
  code=0
  # shellcheck disable=SC2086
  job "$ranks" "$batch" $sweep > "$dir/job" 2> "$dir/job.err" || code=$?
  [ "$code" = 0 ] || fail "a sweep on $ranks ranks exits with $code: $(cat "$dir/job.err")"
  cmp -s "$dir/alone.err" "$dir/job.err" || fail "a sweep on $ranks ranks says on stderr: $(cat "$dir/job.err")"
  cmp -s "$dir/alone" "$dir/job" || fail "a sweep on $ranks ranks prints other bytes than one process"
  diff -r "$dir/sweep.alone" "$dir/sweep" > /dev/null || fail "a sweep on $ranks ranks writes other files than one process"
  rm -r "$dir/sweep"
done
rm -r "$dir/sweep.alone"

# A sweep that observes its runs over time, on open and on periodic edges:
# observables.csv and its picture are the same bytes on 1, 2 and 3 ranks as
# in one process on any threads.
observe="sweep --sizes 16,9x7 --p1 0.4,0.5 --replicas 5 --seed 3 --max-steps 3000 --sites original,uniform --boundary open,periodic --generator pcg64 --observe log:0.1:300:12 --out $dir/sweep"
# shellcheck disable=SC2086
"$batch" $observe --threads 1 > "$dir/alone" 2> "$dir/alone.err" || fail "a single process exits with $? for $observe"
mv "$dir/sweep" "$dir/sweep.alone"
[ "$(wc -l < "$dir/sweep.alone/observables.csv")" = 193 ] || fail "observables.csv has $(wc -l < "$dir/sweep.alone/observables.csv") lines"
for run in "1 2" "2 1" "3 2"; do
  set -- $run
  code=0
  # shellcheck disable=SC2086
  job "$1" "$batch" $observe --threads "$2" > "$dir/job" 2> "$dir/job.err" || code=$?
  [ "$code" = 0 ] || fail "an observing sweep on $1 ranks exits with $code: $(cat "$dir/job.err")"
  cmp -s "$dir/alone" "$dir/job" || fail "an observing sweep on $1 ranks prints other bytes than one process"
  diff -r "$dir/sweep.alone" "$dir/sweep" > /dev/null || fail "an observing sweep on $1 ranks writes other files than one process"
  rm -r "$dir/sweep"
done
rm -r "$dir/sweep.alone"

# Standard input reaches rank 0 alone: it reads the lattice and hands it to
# the other ranks.
"$batch" --input "$dir/start.spn" --steps 150 --replicas 12 > "$dir/alone" || fail "one process exits with $?"
code=0
job 3 "$batch" --input /dev/stdin --steps 150 --replicas 12 < "$dir/start.spn" > "$dir/job" 2> "$dir/job.err" \
  || code=$?
[ "$code" = 0 ] || fail "--input /dev/stdin under mpirun exits with $code: $(cat "$dir/job.err")"
cmp -s "$dir/alone" "$dir/job" || fail "--input /dev/stdin under mpirun gives other lines than one process"

# The pid of the given rank of the job started by mpirun.
rankPid() {
  for child in $(pgrep -P "$mpirun_pid"); do
    if tr '\0' '\n' < "/proc/$child/environ" 2>/dev/null | grep -qx "OMPI_COMM_WORLD_RANK=$1"; then
      echo "$child"
      return
    fi
  done
}

long="--width 100 --height 100 --until-consensus --max-steps 100000000 --seed 3"
# Starts vellomar-batch on 3 ranks with the options after $1, its standard
# output into $1 and its standard error into $1.err.
start_job() {
  out=$1
  shift
  # Emptied here: the job's own redirection comes when it has started.
  : > "$out"
  "$mpirun" -q --oversubscribe -n 3 "$batch" "$@" > "$out" 2> "$out.err" &
  mpirun_pid=$!
}
# Waits at most 60 s for $2 lines in the file $1.
await_lines() {
  tries=0
  until [ -f "$1" ] && [ "$(wc -l < "$1")" -ge "$2" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 600 ] || fail "no $2 lines in $1 from the job in 60 s"
    sleep 0.1
  done
}
# Waits at most $1 s for the job to end (failing with "the job goes on $2"),
# its exit code into code.
await_job_end() {
  tries=0
  while kill -0 "$mpirun_pid" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -le $(($1 * 10)) ] || fail "the job goes on $2"
    sleep 0.1
  done
  code=0
  wait "$mpirun_pid" || code=$?
  mpirun_pid=
}

# A long job, with a rank lost once some lines are out: by SIGKILL (the
# launcher ends the job at once) or by SIGSTOP (silent; the runner's own
# watch gives up on it).
for case in "KILL 1 died or was killed" "STOP 2 stopped answering"; do
  set -- $case
  signal=$1 rank=$2
  shift 2
  # shellcheck disable=SC2086
  start_job "$dir/cut" $long --replicas 1000 --threads 1
  await_lines "$dir/cut" 4
  pid=$(rankPid "$rank")
  [ -n "$pid" ] || fail "rank $rank not found"
  kill -"$signal" "$pid"
  await_job_end 60 "60 s after rank $rank got SIG$signal"
  [ "$code" != 0 ] || fail "a job that lost rank $rank by SIG$signal exits with 0"
  [ "$(wc -l < "$dir/cut.err")" = 1 ] || fail "SIG$signal: $(wc -l < "$dir/cut.err") lines: $(cat "$dir/cut.err")"
  grep -qF "rank $rank $*" "$dir/cut.err" || fail "SIG$signal: the line says: $(cat "$dir/cut.err")"
  # Whole lines, each the one a single process prints in its place.
  [ "$(tail -c 1 "$dir/cut" | od -An -c | tr -d ' ')" = '\n' ] || fail "SIG$signal: the last line is cut"
  rows=$(($(wc -l < "$dir/cut") - 1))
  [ "$rows" -lt 1000 ] || fail "SIG$signal: the job ran to its end"
  # shellcheck disable=SC2086
  timeout 120 "$batch" $long --replicas "$rows" --threads 2 > "$dir/expected"
  cmp -s "$dir/expected" "$dir/cut" || fail "SIG$signal: the lines differ from one process's"
done

# A sweep in the folder of an earlier one whose rank is killed: nothing of
# the earlier study stands beside its rows.
"$batch" sweep --sizes 5 --p1 0.5 --replicas 2 --max-steps 1e5 --out "$dir/reused" > /dev/null \
  || fail "the earlier sweep exits with $?"
start_job "$dir/reused.out" sweep --sizes 100 --p1 0,0.5 --replicas 100 --max-steps 1e8 --threads 1 \
  --out "$dir/reused"
# The earlier study has 3 rows; the runs at 0 give 100 at once.
await_lines "$dir/reused/runs.csv" 50
pid=$(rankPid 1)
[ -n "$pid" ] || fail "rank 1 of the sweep not found"
kill -KILL "$pid"
await_job_end 60 "60 s after rank 1 of the sweep was killed"
[ "$code" != 0 ] || fail "a sweep that lost rank 1 exits with 0"
[ "$(ls "$dir/reused" | tr "\n" " ")" = "runs.csv sweep-options.txt " ] || fail "a sweep that lost a rank left beside its rows: $(ls "$dir/reused")"
rm -r "$dir/reused"

# A sweep job that loses a rank goes on with `sweep --resume` as a job of
# another number of ranks, and ends with the files of one process's sweep.
study="--sizes 100 --p1 0.3:0.7:0.1 --replicas 20 --max-steps 1e8"
# shellcheck disable=SC2086
"$batch" sweep $study --threads 2 --out "$dir/study.alone" > /dev/null || fail "one process's sweep exits with $?"
# shellcheck disable=SC2086
start_job "$dir/resumed.out" sweep $study --threads 1 --out "$dir/resumed"
await_lines "$dir/resumed/runs.csv" 30
pid=$(rankPid 1)
[ -n "$pid" ] || fail "rank 1 of the sweep to resume not found"
kill -KILL "$pid"
await_job_end 60 "60 s after rank 1 of the sweep to resume was killed"
[ "$(wc -l < "$dir/resumed/runs.csv")" -le 100 ] || fail "the sweep to resume ran to its end"
code=0
job 2 "$batch" sweep --resume --out "$dir/resumed" > /dev/null 2> "$dir/resumed.err" || code=$?
[ "$code" = 0 ] || fail "sweep --resume under mpirun exits with $code: $(cat "$dir/resumed.err")"
for file in runs.csv summary.csv plots.gp sweep-options.txt; do
  cmp -s "$dir/study.alone/$file" "$dir/resumed/$file" || fail "the resumed job's $file differs from one process's"
done

# A whole job stopped and continued for longer than the silence limit (10 s),
# SIGSTOP then SIGCONT on every rank as Slurm's suspend does it: the silence
# while the watchers themselves were stopped counts against no rank, and the
# job goes on to its end with every line.
# shellcheck disable=SC2086
start_job "$dir/suspended" $long --replicas 100 --threads 1
await_lines "$dir/suspended" 4
pids="$(rankPid 0) $(rankPid 1) $(rankPid 2)"
[ "$(echo $pids | wc -w)" = 3 ] || fail "the ranks of the job to suspend not found: $pids"
# shellcheck disable=SC2086
kill -STOP $pids
# The stop itself is what is tested: longer than the silence limit.
sleep 12
# shellcheck disable=SC2086
kill -CONT $pids
await_job_end 120 "120 s after it was continued"
[ "$code" = 0 ] || fail "a job stopped and continued exits with $code: $(cat "$dir/suspended.err")"
[ ! -s "$dir/suspended.err" ] || fail "a job stopped and continued says: $(cat "$dir/suspended.err")"
# shellcheck disable=SC2086
timeout 120 "$batch" $long --replicas 100 --threads 2 > "$dir/expected"
cmp -s "$dir/expected" "$dir/suspended" || fail "a job stopped and continued gives other lines than one process"

# Ctrl-C on mpirun: it hands the ranks SIGTERM, and rank 0 says so every
# time, however the ranks' ends fall out, before the launcher ends the job
# (with mpirun's own second between SIGTERM and SIGKILL, as a user has it).
export OMPI_MCA_odls_base_sigkill_timeout=1
for attempt in 1 2 3 4 5; do
  # shellcheck disable=SC2086
  start_job "$dir/stopped" $long --replicas 1000 --threads 1
  await_lines "$dir/stopped" 2
  kill -INT "$mpirun_pid"
  await_job_end 60 "60 s after Ctrl-C"
  [ "$code" != 0 ] || fail "a job stopped by Ctrl-C exits with 0"
  [ "$(cat "$dir/stopped.err")" = "vellomar-batch: stopped by signal 15" ] \
    || fail "Ctrl-C, attempt $attempt: rank 0 says: $(cat "$dir/stopped.err")"
done
echo "mpi_test: all passed"
