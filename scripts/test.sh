#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test: the C++ suites (also under
# AddressSanitizer and UndefinedBehaviorSanitizer; the update path among them, against a local
# HTTPS server), the desktop smoke test under xvfb-run (its screenshot lands in
# build/desktop-smoke.png), the content checks, the UI's unit tests and the browser tests.
# The CTest tests come in two tiers (labels "fast" and "slow").
#   scripts/test.sh          every tier (what .ci/run calls)
#   scripts/test.sh --fast   the fast tier only, and no benchmarks or content checks built
# At the end (also after a failure) it prints each step's wall and CPU time.
set -euo pipefail
export TZ="${TZ:-UTC}"

FAST=0
for arg in "$@"; do
  case "$arg" in
    --fast) FAST=1 ;;
    -h | --help) sed -n '2,9p' "${BASH_SOURCE[0]}" | cut -c3-; exit 0 ;;
    *) echo "test.sh: unknown argument $arg (--fast, --help)" >&2; exit 2 ;;
  esac
done

# ---- step timing ----------------------------------------------------------------------
# CPU time is user+sys of the step's finished child processes, read from the kernel's
# accounting of this shell (fields cutime and cstime of /proc/PID/stat).
TICKS="$(getconf CLK_TCK)"
STEP_ROWS=()
STEP_NAME=""
STEP_T0=0
STEP_C0=0
RUN_STATUS=ok
RUN_T0="$(date +%s.%N)"
RUN_C0=0

children_cpu_ticks() {
  local stat
  stat="$(</proc/$$/stat)"
  stat="${stat##*) }"  # fields from the third on; the command name may hold spaces
  local -a f
  read -r -a f <<<"$stat"
  echo $((f[13] + f[14]))
}

step() {  # step NAME COMMAND [ARGS...]: runs the command as one timed step
  STEP_NAME="$1"; shift
  STEP_T0="$(date +%s.%N)"
  STEP_C0="$(children_cpu_ticks)"
  "$@"
  end_step ok
}

end_step() {  # end_step STATUS: records the running step's row
  local t1 c1
  t1="$(date +%s.%N)"
  c1="$(children_cpu_ticks)"
  STEP_ROWS+=("$(awk -v n="$STEP_NAME" -v t0="$STEP_T0" -v t1="$t1" -v c="$((c1 - STEP_C0))" \
    -v hz="$TICKS" -v s="$1" 'BEGIN { printf "%-26s %8.0f %8.0f  %s", n, t1 - t0, c / hz, s }')")
  STEP_NAME=""
  [ "$1" = ok ] || RUN_STATUS=FAILED
}

print_steps() {
  local status=$?
  [ -n "$STEP_NAME" ] && end_step FAILED
  [ "$status" -eq 0 ] || RUN_STATUS=FAILED
  local t1 c1
  t1="$(date +%s.%N)"
  c1="$(children_cpu_ticks)"
  echo
  printf '%-26s %8s %8s\n' "step" "wall s" "cpu s"
  printf '%s\n' "${STEP_ROWS[@]}"
  awk -v t0="$RUN_T0" -v t1="$t1" -v c="$((c1 - RUN_C0))" -v hz="$TICKS" -v s="$RUN_STATUS" \
    'BEGIN { printf "%-26s %8.0f %8.0f  %s\n", "total", t1 - t0, c / hz, s }'
  return "$status"
}
trap print_steps EXIT

# ---- the run -------------------------------------------------------------------------
step "set-up" source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

# Code that is not formatted fails the run (scripts/format.sh formats it).
step "format check" "$ROOT/scripts/format.sh" --check

TARGETS=()      # everything: benchmarks and content checks too
CTEST_TIER=()   # every label
if ((FAST)); then
  TARGETS=(--target lexiwell lexiwell_tests)
  CTEST_TIER=(-LE slow)
fi

build_tree() {  # build_tree DIR [cmake options...]
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$ROOT/$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$ROOT/$dir" -j"$(nproc)" "${TARGETS[@]}"
}
run_ctest() {  # run_ctest DIR
  (cd "$ROOT/$1" && ctest --output-on-failure -j"$(nproc)" "${CTEST_TIER[@]}")
}

step "build" build_tree build
step "ctest" run_ctest build

# The sanitizer build runs the tests only: -O1 and line tables (reports keep file:line)
# compile far faster than -O2 -g, and the UI bundle and the built-in data come from build/.
step "sanitizer build" build_tree build-asan -DLEXIWELL_SANITIZE=ON -DLEXIWELL_BENCH=OFF \
  -DLEXIWELL_CONTENT_TESTS=OFF -DLEXIWELL_ASSETS_FROM="$ROOT/build" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
step "sanitizer ctest" run_ctest build-asan

# The user interface: unit tests of its logic, then Chromium driving build/lexiwell in browser mode.
step "ui unit tests (vitest)" bash -c "cd '$ROOT/ui' && npx --no-install vitest run"
step "browser tests (e2e)" env LEXIWELL_BIN="$ROOT/build/lexiwell" node --test "$ROOT"/tests/e2e/*.test.mjs
