#!/usr/bin/env bash
# run_fuzzer.sh TARGET SCRATCH [libFuzzer options and seed folders...]
# Runs a fuzz target with an emptied scratch folder as its first corpus, so that what it finds never
# lands among the seeds.
set -euo pipefail
target=$1
scratch=$2
shift 2
rm -rf "$scratch"
mkdir -p "$scratch"
exec "$target" -artifact_prefix="$scratch-" "$scratch" "$@"
