#!/usr/bin/env bash
# Every key the game keeps in the settings store is declared once, in the progress owner
# (src/hero/Progress.{h,cpp}); no other game file reaches the store or spells a key. Prints each
# offending line and fails.
# usage: tools/check-store-keys.sh [SRC_DIR]   (default: src)
set -euo pipefail
src=${1:-$(dirname "$0")/../src}
owner_h="$src/hero/Progress.h" owner_cpp="$src/hero/Progress.cpp"
[ -f "$owner_cpp" ] || { echo "check-store-keys: $owner_cpp is missing" >&2; exit 1; }
dirs=()
for d in level hero enemies shell economy services app; do [ -d "$src/$d" ] && dirs+=("$src/$d"); done
files=$(find "${dirs[@]}" \( -name '*.h' -o -name '*.cpp' \) ! -path "$owner_h" ! -path "$owner_cpp" | sort)
status=0

# 1. The store itself: only the owner calls it. The app opens the store and hands it over
#    (Prefs::use), and the scenario runner reads and writes the keys a scenario names.
if grep -nHE 'Prefs::(GetInt|SetInt|GetString|SetString|HasKey|DeleteKey|DeleteAll|Apply|Save)\b|\bSettingsBatch\b' \
     $files; then
  echo "check-store-keys: game code calls the settings store (above); go through hero/Progress.h" >&2
  status=1
fi

# 2. The keys' spellings: the names in the owner's table, and the stars' prefix.
names=$(grep -oE '^[[:space:]]*\{Key::[A-Za-z0-9]+, "[^"]+"' "$owner_cpp" | sed -E 's/.*"([^"]+)"$/\1/')
names+=$'\n'$(grep -oE 'starsPrefix = "[^"]+"' "$owner_cpp" | sed -E 's/.*"([^"]+)"$/\1/')
[ -n "$names" ] || { echo "check-store-keys: no key table found in $owner_cpp" >&2; exit 1; }
# Names that happen to be spelt like a key but are something else: reflected fields and the
# saved game's record fields (their own names, kept apart from the store's), comments, and a
# table row that names its key by Key:: beside such a field. Listed here when a file must use one:
allowed='^[^:]*/app/App\.cpp:[0-9]+:.*rfind\("Level", 0\)' # level files are named LevelN
pattern=$(printf '%s\n' $names | sed -E 's/[].[^$*+?(){}|\\]/\\&/g; s/.*/"&"/' | paste -sd'|')
# Comments may name a key: the text after // and lines of a /* */ block are left out.
if hits=$(grep -nHE "$pattern" $files | grep -vE '^[^:]*:[0-9]+:[[:space:]]*(/\*|\*)' \
            | sed -E 's#//.*$##' | grep -E "$pattern" \
            | grep -vE '\bt\.(field|staticField|handler)\("|\bv\("|Key::[A-Za-z0-9]+, "' \
            | grep -vE "$allowed"); then
  printf '%s\n' "$hits"
  echo "check-store-keys: game code spells a store key (above); name it by Progress::Key" >&2
  status=1
fi
[ $status -eq 0 ] && echo "check-store-keys: only the progress owner names a store key"
exit $status
