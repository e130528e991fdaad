#!/usr/bin/env bash
# Installs what is missing, builds the program, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh run
./scripts/build.sh --target quorvane
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the program in a virtual X server, where nobody sees it." \
       "This returns when the program ends; Ctrl+C ends it." >&2
  exec xvfb-run -a ./build/src/quorvane "$@"
fi
exec ./build/src/quorvane "$@"
