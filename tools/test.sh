#!/usr/bin/env bash
# Sets up a fresh Debian machine (as root), builds everything with warnings as errors and runs
# every test: unit tests, full-game tests and scenario files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$(nproc)"
ctest --preset ci -j "$(nproc)"
