#!/usr/bin/env bash
# Configures and builds the project incrementally into build/, or into the folder given first, with
# any further arguments passed to CMake when the folder is configured (./scripts/build.sh
# build-sanitize -DQUORVANE_SANITIZE=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift $(( $# > 0 ? 1 : 0 ))
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
else
  cmake "$dir" >/dev/null
fi
# CMake's automatic moc step can keep a stale stamp when files are added to a target; a newer target
# description makes it run again.
while IFS= read -r info; do
  d=$(dirname "$info")
  target=$(basename "$d" .dir)
  stamp=$(find "$dir" -path "*/${target}/timestamp" -print -quit)
  if [ -n "$stamp" ] && [ "$info" -nt "$stamp" ]; then rm -f "$stamp"; fi
done < <(find "$dir" -name AutogenInfo.json -path '*_autogen.dir/*')
cmake --build "$dir" --parallel "$(nproc)"
