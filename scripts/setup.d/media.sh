#!/usr/bin/env bash
# The Flash player emulator the media check plays its movie in, from the npm
# registry into the project's node_modules (skipped when it is there).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
version=0.6.0
if [ -f "$root/node_modules/@ruffle-rs/ruffle/ruffle.js" ]; then
  exit 0
fi
command -v npm >/dev/null || { echo "setup.d/media.sh: npm is missing" >&2; exit 1; }
(cd "$root" && npm install --no-save --no-audit --no-fund --silent "@ruffle-rs/ruffle@$version")
