#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]   (not part of the test command)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --fuzz
seconds=${1:-120}; shift || true
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZT_BUILD_FUZZ=ON -DZT_BUILD_GUI=OFF -DZT_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz
targets=("$@")
if ((${#targets[@]} == 0)); then
  for f in fuzz/fuzz_*.cpp; do targets+=("$(basename "${f%.cpp}")"); done
fi
for t in "${targets[@]}"; do
  corpus=fuzz-corpus/$t
  mkdir -p "$corpus"
  seeds=()
  [[ -d fuzz/seeds/$t ]] && seeds=("fuzz/seeds/$t")
  echo "== $t for ${seconds}s"
  build-fuzz/fuzz/$t -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 "$corpus" "${seeds[@]}"
done
