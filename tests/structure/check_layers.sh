#!/usr/bin/env bash
# The core's folders form layers: a file may include its own folder and the folders below it,
# never one above. Prints every include that runs upward and fails when there is one.
set -euo pipefail
ROOT="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
LAYERS=(base store runtime scheduling progress library practice app)
rank() {
  local i
  for i in "${!LAYERS[@]}"; do [ "${LAYERS[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo "unknown core folder: $1" >&2
  exit 2
}
faults=0
while IFS= read -r hit; do
  file="${hit%%:*}"
  target="$(sed -E 's@.*#include "core/([a-z_]+)/.*@\1@' <<<"$hit")"
  from="$(sed -E 's@^core/([a-z_]+)/.*@\1@' <<<"${file#"$ROOT"/}")"
  if (($(rank "$target") > $(rank "$from"))); then
    echo "upward include: ${hit#"$ROOT"/}"
    faults=$((faults + 1))
  fi
done < <(grep -rn --include='*.h' --include='*.cpp' '#include "core/' "$ROOT/core" | grep -v '/core/runtime/tools/' | sed "s@^$ROOT/@@")
for d in "$ROOT"/core/*/; do rank "$(basename "$d")" >/dev/null; done
((faults == 0)) || { echo "$faults upward include(s)"; exit 1; }
echo "layers hold: ${LAYERS[*]}"
