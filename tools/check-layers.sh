#!/usr/bin/env bash
# The engine (src/platform) is built beneath the game and never reaches up into it: no file there
# includes a header of the game's folders or of the app. Prints each offending line and fails.
# usage: tools/check-layers.sh [SRC_DIR]   (default: src)
set -euo pipefail
src=${1:-$(dirname "$0")/../src}
game='level|hero|enemies|shell|economy|services|app'
# A game folder's header, included as the build includes them ("hero/PowerUps.h"), or by a path
# that climbs out of the engine ("../../hero/PowerUps.h").
if grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"((\.\./)+)?($game)/" "$src/platform" \
     --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.inl'; then
  echo "check-layers: src/platform includes the game's headers (above); move the code or invert the call" >&2
  exit 1
fi
echo "check-layers: src/platform includes nothing of the game"
