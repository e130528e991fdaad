#!/usr/bin/env bash
# Configures and builds the project incrementally into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
else
  cmake build >/dev/null
fi
# CMake's automatic moc step can keep a stale stamp when files are added to a target; a newer target
# description makes it run again.
while IFS= read -r info; do
  dir=$(dirname "$info")
  target=$(basename "$dir" .dir)
  stamp=$(find build -path "*/${target}/timestamp" -print -quit)
  if [ -n "$stamp" ] && [ "$info" -nt "$stamp" ]; then rm -f "$stamp"; fi
done < <(find build -name AutogenInfo.json -path '*_autogen.dir/*')
cmake --build build --parallel "$(nproc)"
