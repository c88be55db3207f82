#!/usr/bin/env bash
# Breaks publishes at random moments against the real loopback servers (OpenSSH's sshd for SFTP,
# pyftpdlib for FTPS and FTP) many times over, and checks each time that every file on the host is
# whole in its old or its new version and that the next publish finishes (not part of the test
# command, which runs a few trials of each).
#
# Usage: scripts/publish-fault-runs.sh BUILD_DIR [KILL_TRIALS] [DROP_TRIALS]
# KILL_TRIALS publishes killed with SIGKILL (default 20) and DROP_TRIALS servers dropped mid-run
# (default 10), on each of the three protocols. BUILD_DIR needs tests/tests_core_publish.
set -euo pipefail
build=$(realpath "${1:?usage: $0 BUILD_DIR [KILL_TRIALS] [DROP_TRIALS]}")
kills=${2:-20}
drops=${3:-10}
test=$build/tests/tests_core_publish
[[ -x $test ]] || { echo "no $test: build the target tests_core_publish" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8
ZANTROVE_PUBLISH_TRIALS=$kills "$test" --gtest_filter='*FaultTrials.AKilledPublish*' --gtest_brief=1
ZANTROVE_PUBLISH_TRIALS=$drops "$test" --gtest_filter='*FaultTrials.ADroppedServer*' --gtest_brief=1
echo "publish-fault-runs: $kills kill trials and $drops dropped-server trials on SFTP, FTPS and FTP: every file whole"
