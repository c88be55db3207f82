#!/usr/bin/env bash
# Builds the Debian package zantrove_<version>_<arch>.deb in build/ (or $ZT_BUILD) and prints
# its path. Install it with: sudo apt install ./build/zantrove_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZT_BUILD:-build}
scripts/deps.sh --package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target zantrove zantrove-cli assets man-page
rm -f "$build"/zantrove_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
realpath "$build"/zantrove_*.deb
