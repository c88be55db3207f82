#!/usr/bin/env bash
# Builds the table engine benchmark in Release and runs it (takes a few minutes; not part of the tests).
# Usage: bench/run.sh [WORK_FOLDER]     BENCH_RUNS=N sets the runs per measurement (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZT_BUILD_BENCH=ON -DZT_BUILD_GUI=OFF \
  -DZT_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target table_bench
exec /usr/bin/python3 bench/run.py build-bench "${1:-bench-out}"
