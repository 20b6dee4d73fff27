#!/usr/bin/env python3
"""Balance curve: what each level's play-through earns, and where a player who plays each level once stands.

    tools/balance.py [--canopy build/ci/src/app/canopy] [--markdown]

Runs every level's play-through scenario (tests/e2e/levelN_complete.scenario, or the one named in
PLAY_THROUGHS for a level whose play-through has another name) in a fresh data folder and reads the
settings store it leaves: the coins in hand, the hero's level and experience, the kills. Each
play-through starts from its own store (set with `store set` lines), so what a level earns is the
store at its end less the store its scenario set up. The curve adds the levels up: the coins a
player has earned in all (before spending), the experience, and the hero level that experience
reaches (a hero level L needs 100 * L more experience to reach L + 1; experience stops counting at
level 12, as in the game).
"""

import argparse
import os
import re
import sqlite3
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
E2E = os.path.join(ROOT, "tests", "e2e")
# Levels whose play-through to the complete panel is not called levelN_complete.
PLAY_THROUGHS = {3: "enemies_level3_playthrough", 4: "triggers_level4", 5: "collectibles_level5",
                 10: "boss_level10_play"}
STEP = 100       # PlayerManeger.LevelIncreaseFactor
MAX_LEVEL = 12   # PlayerManeger.maxExperienceLevel


def total_experience(level, experience):
    """Experience earned since hero level 1 by a hero at `level` holding `experience`."""
    return STEP * level * (level - 1) // 2 + experience


def hero_level(total):
    level = 1
    while level < MAX_LEVEL and total >= STEP * level:
        total -= STEP * level
        level += 1
    return level


def store_set(path):
    """The `store set KEY INT` values a scenario starts from."""
    out = {}
    with open(path) as f:
        for line in f:
            m = re.match(r"\s*store set (\w+) (-?\d+)\s*$", line)
            if m:
                out[m.group(1)] = int(m.group(2))
    return out


def run(canopy, scenario, data):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    r = subprocess.run([canopy, "--headless", "--scenario", scenario, "--data-dir", data, "--fresh-data"],
                       cwd=tempfile.gettempdir(), env=env, capture_output=True, text=True)
    if r.returncode != 0:
        tail = [l for l in r.stderr.splitlines() if l.startswith("scenario ")]
        raise RuntimeError(tail[-1] if tail else r.stderr[-400:])
    db = sqlite3.connect(os.path.join(data, "canopy-store.sqlite"))
    values = dict(db.execute("select k, v from kv").fetchall())
    db.close()
    return values


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--canopy", default=os.path.join(ROOT, "build/ci/src/app/canopy"))
    p.add_argument("--levels", default="1-30", help="a range or list of level numbers, e.g. 1-30 or 3,20")
    args = p.parse_args()
    if "-" in args.levels:
        a, b = args.levels.split("-")
        levels = range(int(a), int(b) + 1)
    else:
        levels = [int(n) for n in args.levels.split(",")]

    rows, coins_sum, exp_sum = [], 0, 0
    work = tempfile.mkdtemp(prefix="balance-")
    for n in levels:
        name = PLAY_THROUGHS.get(n, f"level{n}_complete")
        scenario = os.path.join(E2E, name + ".scenario")
        if not os.path.exists(os.path.join(ROOT, "assets/Resources/Levels", f"Level{n}.tmj")):
            rows.append(f"| {n} | (no map) | | | | | | |")
            continue
        if not os.path.exists(scenario):
            rows.append(f"| {n} | (no play-through) | | | | | | |")
            continue
        start = store_set(scenario)
        try:
            end = run(args.canopy, scenario, os.path.join(work, str(n)))
        except RuntimeError as e:
            print(f"Level{n}: {name} failed: {e}", file=sys.stderr)
            rows.append(f"| {n} | {name} failed | | | | | | |")
            continue
        coins = end.get("Total_Coins", 0) - start.get("Total_Coins", 0)
        exp = (total_experience(end.get("Level", 1), end.get("Experience", 0)) -
               total_experience(start.get("Level", 1), start.get("Experience", 0)))
        kills = end.get("Enemies_killed", 0) - start.get("Enemies_killed", 0)
        coins_sum += coins
        exp_sum += exp
        rows.append(f"| {n} | `{name}` | {coins} | {exp} | {kills} | {coins_sum} | {exp_sum} | {hero_level(exp_sum)} |")
    print("| level | play-through | coins earned | experience | kills | coins in all | experience in all | hero level |")
    print("|---|---|---|---|---|---|---|---|")
    print("\n".join(rows))


if __name__ == "__main__":
    main()
