#!/usr/bin/env bash
# Checks that every C++ source is formatted as .clang-format says, with the pinned clang-format
# (Debian's clang-format-14; other versions break lines differently). With --fix, formats them.
set -euo pipefail
cd "$(dirname "$0")/.."
format=clang-format-14
if ! command -v "$format" >/dev/null; then
  echo "check-format: $format is missing (scripts/deps.sh installs it)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c' | grep -v '^tests/e2e/')
if [[ "${1:-}" == "--fix" ]]; then
  "$format" -i "${files[@]}"
else
  "$format" --dry-run --Werror "${files[@]}"
  echo "check-format: ${#files[@]} files formatted"
fi
