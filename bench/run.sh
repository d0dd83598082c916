#!/usr/bin/env bash
# Runs the benchmarks of a release build folder and prints their figures.
#   bench/run.sh BUILD_DIR [google-benchmark options]
set -euo pipefail
build="$1"; shift || true
"$build/bench/plinkbook_bench" --benchmark_min_time=0.2 "$@"
