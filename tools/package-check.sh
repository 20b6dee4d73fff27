#!/usr/bin/env bash
# Installs the game from a build folder into a scratch root, copies that tree to another folder and
# plays a scenario from there with HOME unset; then makes the .deb and the .tar.gz with cpack,
# unpacks each and starts it. Fails when the program holds a path of the build machine.
# usage: tools/package-check.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/canopy-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
version=$(sed -n 's/^#define CANOPY_APP_VERSION "\(.*\)"/\1/p' "$build/generated/platform/device/Version.h")
fail() { echo "package-check: $*" >&2; exit 1; }

# A scenario that starts the game and loads a level, read from outside the install tree.
cat > "$scratch/start.scenario" <<'SCENARIO'
frames 1
expect-log "scenes: loaded scene 0 (Splash"
load-scene 2
expect-exists //Player true
frames 30
SCENARIO

play() { # play PROGRAM: --version, then the scenario, from / with HOME and XDG_DATA_HOME unset
  local program=$1 data=$scratch/data-$RANDOM
  (cd / && env -u HOME -u XDG_DATA_HOME "$program" --version) | grep -qx "canopy $version" ||
    fail "$program --version does not print canopy $version"
  (cd / && env -u HOME -u XDG_DATA_HOME SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
     "$program" --headless --data-dir "$data" --scenario "$scratch/start.scenario") >"$scratch/out" 2>&1 ||
    { cat "$scratch/out" >&2; fail "$program did not play the scenario"; }
}

# 1. Installed, then copied elsewhere: nothing points back at the build.
cmake --install "$build" --prefix "$scratch/installed" --strip >/dev/null
mkdir -p "$scratch/elsewhere"
cp -a "$scratch/installed" "$scratch/elsewhere/canopy"
rm -rf "$scratch/installed"
tree=$scratch/elsewhere/canopy
for f in share/canopy-quest/assets/project.json share/canopy-quest/config/services.json \
         share/applications/org.canopyquest.CanopyQuest.desktop share/metainfo/org.canopyquest.CanopyQuest.metainfo.xml \
         share/icons/hicolor/256x256/apps/canopy-quest.png share/doc/canopy-quest/LICENSE \
         share/canopy-quest/assets/fonts/Comfortaa-Bold.ttf; do
  [ -f "$tree/$f" ] || fail "the install tree lacks $f"
done
# A sanitizer build (never shipped) keeps source paths in its own error reports; the check is for
# the builds that are.
# (Through a file: grep -q leaving a pipe early would fail the pipeline under pipefail.)
strings "$tree/bin/canopy" >"$scratch/strings"
if grep -q __asan_init "$scratch/strings"; then
  echo "package-check: a sanitizer build; the path check is left out"
elif grep -F -e "$source_dir" -e "$build" "$scratch/strings" >"$scratch/paths"; then
  head -3 "$scratch/paths" >&2
  fail "the installed program holds a path of the build machine"
fi
play "$tree/bin/canopy"

# 2. The packages.
(cd "$build" && cpack -B "$scratch/packages" >/dev/null) || fail "cpack failed"
deb=$(ls "$scratch"/packages/canopy-quest_"$version"_*.deb)
tgz=$(ls "$scratch"/packages/canopy-quest-"$version"-*.tar.gz)
dpkg-deb --field "$deb" Depends | grep -q libsdl2 || fail "the .deb names no SDL dependency"
dpkg-deb -x "$deb" "$scratch/root"
play "$scratch/root/usr/bin/canopy"
mkdir -p "$scratch/unpacked" && tar -xzf "$tgz" -C "$scratch/unpacked"
play "$(ls -d "$scratch"/unpacked/*/bin/canopy)"
echo "package-check: installed, copied, packaged (.deb, .tar.gz) and played, version $version"
