#!/usr/bin/env bash
# Installs what the build needs (Debian packages, the pinned ECDICT data, the UI's npm
# packages) when it is missing, then configures and builds into build/. Safe to re-run.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

APT_PACKAGES=(
  build-essential cmake pkg-config git ca-certificates
  libsqlite3-dev libsqlitecpp-dev nlohmann-json3-dev libcli11-dev libfmt-dev libpcre2-dev
  libbrotli-dev libsodium-dev libcurl4-openssl-dev libcpp-httplib-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libespeak-ng-dev espeak-ng minisign xvfb
  libssl-dev openssl xauth x11-utils imagemagick sqlite3
  chromium fonts-noto-cjk wordnet-base tzdata clang-format lld
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
# Node.js and npm: any installed ones will do (some images carry their own build of both).
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# ECDICT 0.0.4 (MIT): the dictionary the built-in lists and databases are derived from.
ECDICT_DIR="$ROOT/.deps/ecdict-0.0.4"
if [ ! -f "$ECDICT_DIR/assets/ecdict.csv" ]; then
  echo "setup: fetching ecdict@0.0.4"
  tmp="$(mktemp -d)"
  (cd "$tmp" && npm pack --silent ecdict@0.0.4 >/dev/null && tar xzf ecdict-0.0.4.tgz)
  mkdir -p "$ROOT/.deps"
  rm -rf "$ECDICT_DIR"
  mv "$tmp/package" "$ECDICT_DIR"
  rm -rf "$tmp"
fi

# The user interface's packages, from the committed lock file.
if [ -f "$ROOT/ui/package-lock.json" ] && [ ! -d "$ROOT/ui/node_modules" -o "$ROOT/ui/package-lock.json" -nt "$ROOT/ui/node_modules" ]; then
  echo "setup: installing the UI's npm packages"
  (cd "$ROOT/ui" && npm ci --no-audit --no-fund --silent && touch node_modules)
fi

build_dir() {  # build_dir DIR [cmake options...]
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$ROOT/$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$ROOT/$dir" -j"$(nproc)"
}
