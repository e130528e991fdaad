#!/usr/bin/env bash
# Times POP3 sessions of this tree's program against those of an earlier commit on one busy core, in
# pairs (bench_sessionwindow --busy-core --against): the earlier commit is checked out in a throw-away
# worktree, this tree's bench_sessionwindow files are copied into it, and only that bench is built
# there. After a build, from the project's folder, with an X server in DISPLAY or without:
#   ./scripts/sessions_against.sh dc483fa                 five pairs of 629 messages on core 3
#   ./scripts/sessions_against.sh dc483fa --pairs 8       any further arguments go to the bench
# SESSIONS_AGAINST_DIR names the worktree (default /tmp/quorvane-against-<commit>), kept for a later
# run; remove it with `git worktree remove --force DIR`.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: $0 <commit> [bench_sessionwindow --busy-core arguments]" >&2
  exit 1
fi
commit=$1
shift
bench=build/bench/bench_sessionwindow
if [ ! -x "$bench" ]; then
  echo "$bench is not built: run ./scripts/build.sh first." >&2
  exit 1
fi
other=${SESSIONS_AGAINST_DIR:-/tmp/quorvane-against-$commit}
if [ ! -d "$other" ]; then
  git worktree add --detach "$other" "$commit"
fi
cp bench/bench_sessionwindow.cpp bench/TimingRelay.h "$other/bench/"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
"$other/scripts/build.sh" --target bench_sessionwindow "$other/build" "${launcher[@]}"
exec "$bench" --busy-core --against "$other/build/bench/bench_sessionwindow" "$@"
