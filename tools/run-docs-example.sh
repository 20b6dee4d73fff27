#!/usr/bin/env bash
# Plays the first scenario example of docs/scenarios.md, so the docs never show one that fails.
# usage: tools/run-docs-example.sh CANOPY DOCS_FILE DATA_DIR
set -euo pipefail
canopy=$1 docs=$2 data=$3
mkdir -p "$data"
# The first fenced block of the file.
awk '/^```$/ { if (inside) exit; inside = 1; next } inside' "$docs" > "$data.scenario"
[ -s "$data.scenario" ] || { echo "run-docs-example: no example in $docs" >&2; exit 1; }
exec "$canopy" --headless --scenario "$data.scenario" --data-dir "$data" --fresh-data
