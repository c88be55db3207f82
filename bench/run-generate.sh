#!/usr/bin/env bash
# Builds zantrove-cli and the list filler in Release and runs the generation benchmark
# (a few minutes; not part of the tests). Usage: bench/run-generate.sh [WORK_FOLDER]
# BENCH_RUNS, BENCH_CATEGORIES and BENCH_PER change the runs and the size of the list.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZT_BUILD_BENCH=ON -DZT_BUILD_GUI=OFF \
  -DZT_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target generate_bench zantrove-cli assets
exec /usr/bin/python3 bench/run_generate.py build-bench "${1:-bench-out/generate}"
