#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test: the C++ suites (also under
# AddressSanitizer and UndefinedBehaviorSanitizer; the update path among them, against a local
# HTTPS server), the desktop smoke test under xvfb-run (its screenshot lands in
# build/desktop-smoke.png) and the content checks. All of them are CTest tests.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
export TZ="${TZ:-UTC}"

# Code that is not formatted fails the run (scripts/format.sh formats it).
"$ROOT/scripts/format.sh" --check

build_dir build
(cd "$ROOT/build" && ctest --output-on-failure -j"$(nproc)")

build_dir build-asan -DLEXIWELL_SANITIZE=ON -DLEXIWELL_BENCH=OFF -DLEXIWELL_CONTENT_TESTS=OFF
(cd "$ROOT/build-asan" && ctest --output-on-failure -j"$(nproc)")

# The user interface: unit tests of its logic, then Chromium driving build/lexiwell in browser mode.
(cd "$ROOT/ui" && npx --no-install vitest run)
LEXIWELL_BIN="$ROOT/build/lexiwell" node --test "$ROOT"/tests/e2e/*.test.mjs
