#!/usr/bin/env bash
# Runs the built tests through CTest while stopping each test process (SIGSTOP, then SIGCONT) for 1.5 to
# 8 s at random moments, as a loaded or suspended machine does: a test that fails so times what it
# should wait for. After a build, from the project's folder:
#   ./scripts/stalls.sh                      the whole suite in build/
#   ./scripts/stalls.sh -R tst_main          any arguments go to ctest
# STALLS_BUILD names another build folder; STALLS_GAP_MAX (seconds, default 20) bounds the time a
# process runs between two of its stops (the first comes within half that). Each stop is printed on
# standard error; the script ends with ctest's status and leaves no process stopped. Ended by Ctrl+C, it
# ends ctest, its tests and the mail server they started.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${STALLS_BUILD:-build}
gap_max_ms=$(( ${STALLS_GAP_MAX:-20} * 1000 ))
if [ ! -f "$dir/CTestTestfile.cmake" ]; then
  echo "$dir/ holds no built tests: run ./scripts/build.sh first." >&2
  exit 1
fi

now_ms() {
  local t=$EPOCHREALTIME
  echo $(( 10#${t//[.,]/} / 1000 ))
}
random_ms() { # from $1 to $2 milliseconds
  echo $(( $1 + (RANDOM * 32768 + RANDOM) % ($2 - $1 + 1) ))
}

(cd "$dir" && exec ctest --output-on-failure --parallel "$(nproc)" "$@") &
ctest_pid=$!

declare -A next_stop=()  # a test process: when its next stop begins
declare -A running_at=() # a test process stopped: when it runs again
stoppers=()

resume_all() {
  local pid
  for pid in "${stoppers[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${!next_stop[@]}"; do kill -CONT "$pid" 2>/dev/null || true; done
}
trap resume_all EXIT
# ctest, started in the background of a shell without job control, ignores SIGINT: Ctrl+C (or a
# SIGTERM) ends the loop below, and the script ends ctest and everything under it itself.
interrupted=
trap 'interrupted=1' INT TERM

# A process and every process under it.
tree() {
  local child
  echo "$1"
  for child in $(pgrep -P "$1" || true); do tree "$child"; done
}

stops=0
while [ -z "$interrupted" ] && kill -0 "$ctest_pid" 2>/dev/null; do
  now=$(now_ms)
  # CTest's children are the tests (their command execs the test program) and the fixtures' steps.
  for pid in $(pgrep -P "$ctest_pid" || true); do
    if [ -z "${next_stop[$pid]:-}" ]; then
      next_stop[$pid]=$(( now + $(random_ms 0 $(( gap_max_ms / 2 ))) ))
      continue
    fi
    if [ -n "${running_at[$pid]:-}" ]; then
      [ "$now" -lt "${running_at[$pid]}" ] && continue
      unset "running_at[$pid]"
    fi
    [ "$now" -lt "${next_stop[$pid]}" ] && continue
    length=$(random_ms 1500 8000)
    name=$(tr '\0' ' ' 2>/dev/null < "/proc/$pid/cmdline" | awk '{ print $NF }' || true)
    kill -STOP "$pid" 2>/dev/null || continue
    running_at[$pid]=$(( now + length ))
    next_stop[$pid]=$(( now + length + $(random_ms 500 "$gap_max_ms") ))
    stops=$(( stops + 1 ))
    printf 'stalls: %s (%d) stopped for %d.%03d s\n' "${name##*/}" "$pid" $(( length / 1000 )) $(( length % 1000 )) >&2
    (sleep "$(( length / 1000 )).$(printf '%03d' $(( length % 1000 )))"; kill -CONT "$pid" 2>/dev/null || true) &
    stoppers+=($!)
  done
  # Forget the processes that ended.
  for pid in "${!next_stop[@]}"; do
    kill -0 "$pid" 2>/dev/null || unset "next_stop[$pid]" "running_at[$pid]"
  done
  sleep 0.2
done
if [ -n "$interrupted" ]; then
  # Stopped first, ctest starts no test while its processes are gathered; each of them is killed, then
  # made to run so that it ends (a stopped process dies of no signal but SIGKILL until it runs).
  kill -STOP "$ctest_pid" 2>/dev/null || true
  for pid in "${stoppers[@]}"; do kill "$pid" 2>/dev/null || true; done
  under=$(tree "$ctest_pid")
  kill -KILL "$ctest_pid" 2>/dev/null || true
  for pid in $under; do
    kill -TERM "$pid" 2>/dev/null || true
    kill -CONT "$pid" 2>/dev/null || true
  done
  for _ in $(seq 50); do
    alive=
    for pid in $under; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ -z "$alive" ] && break
    sleep 0.1
  done
  for pid in $under; do kill -KILL "$pid" 2>/dev/null || true; done
  wait "$ctest_pid" 2>/dev/null || true
  # The mail server of the tests' fixture runs in a session of its own, outside ctest's processes: it
  # is stopped as CTest's cleanup step would have stopped it.
  fixture=$dir/tests/mailbox/dovecot
  if [ -f "$fixture/dovecot.pid" ]; then
    tests/mailbox/dovecot_fixture.sh stop "$fixture" || true
  fi
  echo "stalls: interrupted after $stops stops; ctest and its tests were ended" >&2
  exit 130
fi
status=0
wait "$ctest_pid" || status=$?
echo "stalls: $stops stops; ctest ended with $status" >&2
exit "$status"
