#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer in build-fuzz/ and runs them for longer than the tests
# do, keeping what each finds in build-fuzz/corpus/<target>/ for the next run.
#   ./scripts/fuzz.sh                      every target, 10 minutes each
#   ./scripts/fuzz.sh 3600 fuzz_engine     one target for an hour
#   ./scripts/fuzz.sh --build-only         only build
#   ./scripts/fuzz.sh --configure-only     only configure (so that ctest can list the targets)
# Exits with 3 when there is no clang with libFuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null 2>&1; then
  echo "No clang++: the fuzz targets are not built." >&2
  exit 3
fi
if [ ! -f build-fuzz/CMakeCache.txt ]; then
  generator=()
  if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
  CC=clang CXX=clang++ cmake -S . -B build-fuzz "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_FUZZ=ON
fi
cmake build-fuzz >/dev/null
if ! grep -q '^QUORVANE_HAVE_LIBFUZZER:INTERNAL=1' build-fuzz/CMakeCache.txt; then
  echo "clang++ has no libFuzzer: the fuzz targets are not built." >&2
  exit 3
fi
[ "${1:-}" = --configure-only ] && exit 0
cmake --build build-fuzz --parallel "$(nproc)" --target fuzz
[ "${1:-}" = --build-only ] && exit 0

seconds=${1:-600}
shift $(( $# > 0 ? 1 : 0 ))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cd build-fuzz/fuzz && find . -maxdepth 1 -name 'fuzz_*' -type f -executable -printf '%f\n' | sort)
fi
for t in "${targets[@]}"; do
  seeds=$(sed -n "s|^quorvane_add_fuzzer($t .* SEEDS \(.*\))$|\1|p" fuzz/CMakeLists.txt)
  mkdir -p "build-fuzz/corpus/$t"
  echo "== $t for ${seconds}s"
  # shellcheck disable=SC2086
  build-fuzz/fuzz/"$t" -max_total_time="$seconds" -artifact_prefix="build-fuzz/corpus/$t-" \
    "build-fuzz/corpus/$t" $seeds
done
