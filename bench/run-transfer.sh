#!/usr/bin/env bash
# Builds zantrove-cli and the list filler in Release and times the export and import of a
# 100,000-product list (a few minutes; not part of the tests). Usage:
#   bench/run-transfer.sh [WORK_FOLDER]
# BENCH_BUILD names the build folder (build-bench); BENCH_RUNS, BENCH_CATEGORIES and BENCH_PER
# change the runs and the size of the list.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BENCH_BUILD:-build-bench}"
scripts/deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZT_BUILD_BENCH=ON -DZT_BUILD_GUI=OFF \
  -DZT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target generate_bench zantrove-cli assets
exec /usr/bin/python3 bench/transfer_bench.py "$build" "${1:-bench-out/transfer}"
