#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test through CTest (the tests start
# their own mail and web servers on loopback). When clang with libFuzzer is there, the fuzz targets
# are then built in build-fuzz/ and each runs briefly as a test.
#   ./scripts/test.sh --sanitize   builds the whole suite with the address and undefined-behaviour
#                                  sanitizers in build-sanitize/ and runs it (instead of the above);
#                                  built with clang, that one build holds and runs the fuzz targets too.
# Any other argument goes to ctest; a filter (-R, -L, ...) that matches no test is an error. Given a
# filter, the fuzz half runs only when the filter matches none of the other tests.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=0
ctest_args=()
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=1 ;;
    *) ctest_args+=("$arg") ;;
  esac
done
./scripts/deps.sh test

if [ "$sanitize" = 1 ]; then
  if [ ! -f build-sanitize/CMakeCache.txt ] && command -v clang++ >/dev/null 2>&1; then
    export CC=clang CXX=clang++
  fi
  ./scripts/build.sh build-sanitize -DQUORVANE_SANITIZE=ON
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
  cd build-sanitize
  ctest --output-on-failure --no-tests=error --parallel "$(nproc)" "${ctest_args[@]}"
  exit
fi

./scripts/build.sh
count_tests() { ctest --test-dir build -N "$@" | sed -n 's/^Total Tests: //p'; }
all=$(count_tests)
matched=$(count_tests "${ctest_args[@]}")
if [ "${matched:-0}" != 0 ]; then
  (cd build && ctest --output-on-failure --no-tests=error --parallel "$(nproc)" "${ctest_args[@]}")
  [ "$matched" = "$all" ] || exit 0
fi

echo "== The fuzz targets: built in build-fuzz/, each run on its seeds and for a while on generated inputs"
status=0
./scripts/fuzz.sh --build-only || status=$?
if [ "$status" = 0 ]; then
  cd build-fuzz
  ctest --output-on-failure --no-tests=error --parallel "$(nproc)" "${ctest_args[@]}"
elif [ "$status" != 3 ]; then
  exit "$status"
elif [ "${matched:-0}" = 0 ]; then
  echo "No test matches ${ctest_args[*]}." >&2
  exit 1
fi
