#!/usr/bin/env bash
# Configures and builds the project incrementally into build/, or into the folder given first, with
# any further arguments passed to CMake when the folder is configured (./scripts/build.sh
# build-sanitize -DQUORVANE_SANITIZE=ON). --target <name> first builds only that target;
# --configure-only first configures the folder and builds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
target=()
configure_only=0
if [ "${1:-}" = --target ]; then
  target=(--target "$2")
  shift 2
elif [ "${1:-}" = --configure-only ]; then
  configure_only=1
  shift
fi
dir=${1:-build}
shift $(( $# > 0 ? 1 : 0 ))
if [ -e "$dir" ] && [ ! -w "$dir" ]; then
  echo "$dir/ is not yours (an earlier build as root?): remove it (sudo rm -rf $dir) and run this again." >&2
  exit 1
fi
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
else
  cmake "$dir" >/dev/null
fi
[ "$configure_only" = 0 ] || exit 0
# CMake's automatic moc step can keep a stale stamp when files are added to a target; a newer target
# description makes it run again.
while IFS= read -r info; do
  d=$(dirname "$info")
  t=$(basename "$d" .dir)
  stamp=$(find "$dir" -path "*/${t}/timestamp" -print -quit)
  if [ -n "$stamp" ] && [ "$info" -nt "$stamp" ]; then rm -f "$stamp"; fi
done < <(find "$dir" -name AutogenInfo.json -path '*_autogen.dir/*')
cmake --build "$dir" --parallel "$(nproc)" "${target[@]}"
