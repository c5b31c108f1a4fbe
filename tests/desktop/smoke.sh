#!/usr/bin/env bash
# Desktop smoke test: usage smoke.sh LEXIWELL_BINARY SCREENSHOT.png
#
# 1. Without a display, lexiwell says so in one line and falls back to browser mode.
# 2. Under a virtual display (xvfb-run), the executable copied alone into a fresh folder (it
#    carries its window module), on a fresh data folder: the window "Lexiwell" opens at
#    420x760, the page calls the core (the learner's database appears in kv.sqlite3), a
#    screenshot of the window is taken, and SIGTERM ends the program cleanly (exit 0, data
#    folder free again).
set -euo pipefail
bin="$(realpath "$1")"
shot="$(realpath -m "${2:-desktop-smoke.png}")"

fail() {
  echo "desktop smoke: $*" >&2
  for f in "$tmp"/*.err; do [ -s "$f" ] && { echo "--- $f" >&2; tail -20 "$f" >&2; }; done
  exit 1
}
wait_for() {  # wait_for SECONDS COMMAND...: polls every 0.1 s while lexiwell runs
  local tries=$(($1 * 10)); shift
  for ((i = 0; i < tries; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    kill -0 "$pid" 2>/dev/null || fail "lexiwell ended early"
    sleep 0.1
  done
  return 1
}
stop() {  # stop PID: SIGTERM, then the exit status within 20 s
  kill -TERM "$1"
  for ((i = 0; i < 200; i++)); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && { kill -KILL "$1"; fail "lexiwell did not stop on SIGTERM"; }
  local rc=0
  wait "$1" || rc=$?
  return $rc
}

tmp="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
export LEXIWELL_AUTO_IMPORT=0 LEXIWELL_NOW=2026-03-01T07:00:00Z NO_AT_BRIDGE=1
# A stand-in xdg-open notes the address it was given instead of starting a browser.
mkdir -p "$tmp/bin"
printf '#!/bin/sh\necho "$1" >"%s"\n' "$tmp/opened" >"$tmp/bin/xdg-open"
chmod +x "$tmp/bin/xdg-open"
export PATH="$tmp/bin:$PATH"

if [ -z "${LEXIWELL_SMOKE_DISPLAY:-}" ]; then
  # 1. No display: fallback to browser mode, with a one-line notice, opening the browser.
  env -u DISPLAY -u WAYLAND_DISPLAY LEXIWELL_DATA_DIR="$tmp/nodisplay" "$bin" >"$tmp/fallback.out" \
    2>"$tmp/fallback.err" &
  pid=$!
  wait_for 20 grep -q "^http://127.0.0.1:.*token=" "$tmp/fallback.out" || fail "no launch URL in browser mode"
  wait_for 20 test -s "$tmp/opened" || fail "browser mode did not open the browser"
  [ "$(cat "$tmp/opened")" = "$(head -1 "$tmp/fallback.out")" ] || fail "the browser got another address"
  [ "$(cat "$tmp/fallback.err")" = "lexiwell: no display; starting browser mode instead" ] ||
    fail "not the one-line fallback notice: $(cat "$tmp/fallback.err")"
  stop "$pid" || fail "browser mode did not stop cleanly"
  pid=""

  # 2. The window, under a virtual display.
  rm -rf "$tmp"
  LEXIWELL_SMOKE_DISPLAY=1 exec xvfb-run -a -s "-screen 0 800x900x24" "$0" "$bin" "$shot"
fi

# The executable alone, as an update installs it: it carries its window module.
cp "$bin" "$tmp/lexiwell"
bin="$tmp/lexiwell"
data="$tmp/data"
LEXIWELL_DATA_DIR="$data" "$bin" >"$tmp/desktop.out" 2>"$tmp/desktop.err" &
pid=$!

# The mapped top-level window titled "Lexiwell" (GTK also names an unmapped helper window so).
window_info() {
  local id
  for id in $(xwininfo -root -tree | awk '/"Lexiwell"/ {print $1}'); do
    xwininfo -id "$id" | grep -q "Map State: IsViewable" && { xwininfo -id "$id"; return 0; }
  done
  return 1
}
wait_for 60 window_info || fail "no window titled Lexiwell"
info="$(window_info)"
grep -q "Width: 420" <<<"$info" && grep -q "Height: 760" <<<"$info" || fail "window is not 420x760: $info"

has_database() { [ -f "$data/kv.sqlite3" ] && [ "$(sqlite3 "$data/kv.sqlite3" "SELECT count(*) FROM kv WHERE key = 'vocab_db'")" = 1 ]; }
wait_for 60 has_database || fail "the page never called the core"
grep -q "browser mode" "$tmp/desktop.err" && fail "fell back to browser mode under a display"

sleep 2  # let the first screen finish drawing
import -window "$(awk '/Window id/ {print $4}' <<<"$info")" "$shot" || fail "no screenshot"
echo "desktop smoke: screenshot in $shot"

rc=0
stop "$pid" || rc=$?
pid=""
[ "$rc" -eq 0 ] || fail "lexiwell exited with $rc on SIGTERM"
LEXIWELL_DATA_DIR="$data" "$bin" call getSettings >/dev/null 2>"$tmp/after.err" || fail "data folder still held"
echo "desktop smoke: passed"
