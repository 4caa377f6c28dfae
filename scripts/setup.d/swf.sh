#!/usr/bin/env bash
# Installs the Flash player emulator (Ruffle's self-hosted web build) from npm
# into <repo>/.cache/ruffle, for the headless-browser checks of SWF output.
# Safe to run again: nothing is fetched when the pinned version is there.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir="$root/.cache/ruffle"
version="0.6.0"
pkg="$dir/node_modules/@ruffle-rs/ruffle"
if [ -f "$pkg/ruffle.js" ] && grep -Eq "\"version\": ?\"$version\"" "$pkg/package.json" 2>/dev/null; then
  exit 0
fi
if ! command -v npm >/dev/null; then
  # Debian's own Node.js and npm, only where the machine has none.
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends npm
fi
mkdir -p "$dir"
[ -f "$dir/package.json" ] || echo '{"name":"fw-ruffle-cache","private":true}' > "$dir/package.json"
echo "setup(swf): installing @ruffle-rs/ruffle@$version into $dir"
npm install --prefix "$dir" --no-audit --no-fund --loglevel=error "@ruffle-rs/ruffle@$version"
