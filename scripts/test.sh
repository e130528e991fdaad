#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest (the tests start their own
# mail and web servers on loopback).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh
cd build
ctest --output-on-failure --parallel "$(nproc)" "$@"
