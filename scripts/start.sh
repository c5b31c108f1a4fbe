#!/usr/bin/env bash
# Sets up what is missing, builds, and starts Lexiwell (desktop window, or the browser
# when there is no display). Extra arguments go to lexiwell.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
build_dir build
exec "$ROOT/build/lexiwell" "$@"
