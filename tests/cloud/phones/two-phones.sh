#!/usr/bin/env bash
# Two game processes, one per phone, share progress through the hosted cloud: the first signs up
# and saves; the second, given the first one's account (its sign-in folder, as a player moving to
# a new phone would restore it), signs in as that player and loads the save from the server.
#   two-phones.sh CANOPY STATE_DIR WORK_DIR
set -euo pipefail
canopy="$1" state="$2" work="$3"
here="$(cd "$(dirname "$0")" && pwd)"
if [ -f "$state/unavailable" ]; then
    echo "two-phones: skipped: PostgreSQL cannot run here: $(cat "$state/unavailable")"
    exit 77
fi
url="$(node -p "require('$state/server.json').url")"
rm -rf "$work"
mkdir -p "$work/first" "$work/second"
"$canopy" --headless --cloud "$url" --data-dir "$work/first" --scenario "$here/first.scenario"
# Only the account: the second phone has no copy of the save and must fetch it.
cp -r "$work/first/cloud-accounts" "$work/second/"
"$canopy" --headless --cloud "$url" --data-dir "$work/second" --scenario "$here/second.scenario"
if grep -rqa "r:[0-9a-f]\{32\}" "$work/first/canopy.log" "$work/second/canopy.log"; then
    echo "two-phones: a session token is in a log" >&2
    exit 1
fi
