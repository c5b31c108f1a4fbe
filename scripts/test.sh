#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test: the C++ suites (also under
# AddressSanitizer and UndefinedBehaviorSanitizer) and the content checks.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
export TZ="${TZ:-UTC}"

build_dir build
(cd "$ROOT/build" && ctest --output-on-failure -j"$(nproc)")

build_dir build-asan -DLEXIWELL_SANITIZE=ON -DLEXIWELL_BENCH=OFF -DLEXIWELL_CONTENT_TESTS=OFF
(cd "$ROOT/build-asan" && ctest --output-on-failure -j"$(nproc)")
