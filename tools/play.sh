#!/usr/bin/env bash
# Sets up a fresh Debian machine (as root), builds the game and starts it. Extra arguments go to
# the game: tools/play.sh --headless --frames 600
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec build/release/src/app/canopy "$@"
