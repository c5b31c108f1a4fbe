#!/usr/bin/env bash
# Formats the C++ sources (clang-format, .clang-format) and the UI's TypeScript, CSS and the
# browser tests (Prettier, ui/.prettierrc.json). With --check it changes nothing and fails when
# a file is not formatted; the test command runs it that way.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
mode="${1:-}"
mapfile -t cpp < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' | grep -v '^ui/' || true)
prettier_globs=("src/**/*.{ts,tsx,css}" "*.ts" "tools/*.mjs" "../tests/e2e/*.mjs")
if [ "$mode" = "--check" ]; then
  status=0
  if ((${#cpp[@]})) && ! clang-format --dry-run -Werror "${cpp[@]}" 2>/tmp/lexiwell-format.$$; then
    grep -o '^[^:]*:[0-9]*' /tmp/lexiwell-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /' >&2
    status=1
  fi
  rm -f /tmp/lexiwell-format.$$
  (cd ui && npx --no-install prettier --check --log-level warn "${prettier_globs[@]}") || status=1
  if [ "$status" -ne 0 ]; then echo "format: run scripts/format.sh" >&2; fi
  exit "$status"
fi
((${#cpp[@]})) && clang-format -i "${cpp[@]}"
(cd ui && npx --no-install prettier --write --log-level warn "${prettier_globs[@]}")
