#!/usr/bin/env bash
# Builds the program into build/ and starts it. The price lists are kept in ~/Zantrove (or
# $ZANTROVE_HOME); build/ holds only the installed files, which the program reads.
# Arguments are passed to the program, for example: scripts/run.sh --program-dir ~/Shop
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target zantrove zantrove-cli
exec build/zantrove "$@"
