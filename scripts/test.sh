#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test through CTest (the tests start
# their own mail and web servers on loopback). When clang with libFuzzer is there, the fuzz targets
# are then built in build-fuzz/ and each runs briefly as a test.
#   ./scripts/test.sh --sanitize   builds the whole suite with the address and undefined-behaviour
#                                  sanitizers in build-sanitize/ and runs it (instead of the above);
#                                  built with clang, that one build holds and runs the fuzz targets too.
# Any other argument goes to ctest. Given a filter (-R, -E, -L, -LE, -I, -U, --rerun-failed or their
# long forms), the trees are configured and the filter's tests counted in each before anything is
# built: a filter that matches no test is an error at once, and a tree whose tests it does not match
# (the fuzz targets for -R tst_ or -E fuzz_) is neither built nor run.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=0
filtered=0
ctest_args=()
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=1; continue ;;
    -R*|-E*|-L*|-I*|-U|--tests-regex*|--exclude-regex*|--label-regex*|--label-exclude*|--tests-information*|--union|--rerun-failed)
      filtered=1 ;;
  esac
  ctest_args+=("$arg")
done
./scripts/deps.sh test

count_tests() {
  local dir=$1
  shift
  ctest --test-dir "$dir" -N "$@" | sed -n 's/^Total Tests: //p'
}
no_match() {
  echo "No test matches ${ctest_args[*]}." >&2
  exit 1
}

if [ "$sanitize" = 1 ]; then
  if [ ! -f build-sanitize/CMakeCache.txt ] && command -v clang++ >/dev/null 2>&1; then
    export CC=clang CXX=clang++
  fi
  ./scripts/build.sh --configure-only build-sanitize -DQUORVANE_SANITIZE=ON
  if [ "$filtered" = 1 ] && [ "$(count_tests build-sanitize "${ctest_args[@]}")" = 0 ]; then no_match; fi
  ./scripts/build.sh build-sanitize
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
  cd build-sanitize
  ctest --output-on-failure --no-tests=error --parallel "$(nproc)" "${ctest_args[@]}"
  exit
fi

./scripts/build.sh --configure-only
matched=$(count_tests build "${ctest_args[@]}")
fuzz_matched=0
status=0
./scripts/fuzz.sh --configure-only || status=$?
if [ "$status" = 0 ]; then
  fuzz_matched=$(count_tests build-fuzz "${ctest_args[@]}")
elif [ "$status" != 3 ]; then
  exit "$status"
fi
if [ "$filtered" = 1 ] && [ "${matched:-0}" = 0 ] && [ "${fuzz_matched:-0}" = 0 ]; then no_match; fi

if [ "${matched:-0}" != 0 ]; then
  ./scripts/build.sh
  (cd build && ctest --output-on-failure --no-tests=error --parallel "$(nproc)" "${ctest_args[@]}")
fi
if [ "${fuzz_matched:-0}" != 0 ]; then
  echo "== The fuzz targets: built in build-fuzz/, each run on its seeds and for a while on generated inputs"
  ./scripts/fuzz.sh --build-only
  cd build-fuzz
  ctest --output-on-failure --no-tests=error --parallel "$(nproc)" "${ctest_args[@]}"
fi
