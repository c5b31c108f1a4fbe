#!/usr/bin/env bash
# The long crash-safety loop: kills a writing process ROUNDS times (default 200) at random
# moments, including during the background image rewrite and the journal replay, and checks
# after each kill that every answered write is there. Usage: scripts/kill_test.sh [ROUNDS [MAX_MS]]
# (MAX_MS: the longest a writer lives before its kill, default 400).
set -euo pipefail
cd "$(dirname "$0")/.."
LEXIWELL_KILL_ROUNDS="${1:-200}" LEXIWELL_KILL_MAX_MS="${2:-400}" build/lexiwell_tests --gtest_filter='Journal.killed_writer_keeps_every_answered_write'
