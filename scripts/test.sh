#!/usr/bin/env bash
# Builds and runs every test twice: a normal build (build/, warnings as errors)
# and a build with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --tests
export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# Formatting first: it takes seconds and says exactly which file differs.
scripts/check-format.sh
# Folders include each other one way only (the build enforces it between libraries; this also within one).
scripts/check-layers.py

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZT_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"

# Browser tests of generated shops: headless Chromium, a loopback server, the order scripts run by perl.
(cd tests/e2e && npm ci --no-audit --no-fund --loglevel=error &&
  ZT_CLI="$PWD/../../build/zantrove-cli" ZT_PXPEER="$PWD/../../build/tests/peers/pxpeer" \
    node --test --test-concurrency=1 --test-reporter=tap)

# The Debian package: built from build/, checked, installed, used and removed (about a minute;
# installing needs root or sudo without a password).
if [[ $(id -u) -eq 0 ]] || sudo -n true 2>/dev/null; then
  scripts/package-test.sh
else
  echo "test.sh: the package test needs root or sudo; skipped"
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZT_WERROR=ON -DZT_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$jobs"
