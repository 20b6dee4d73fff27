#!/usr/bin/env python3
"""Contact sheet of every level: one row per level, screenshots at the start, the middle and the end.

    tools/contact-sheet.py [--canopy build/debug/src/app/canopy] [--out docs/levels.png] [--keep DIR]

Each level whose map is shipped is launched from the map as a player would; the middle and end shots
place the hero halfway to the finish and 3 units before it, so they show the
scenery rather than a played route. The sheet has one column per world (levels 1-10, 11-20, 21-30); a
level without a map keeps its place as a dark row. Needs ImageMagick (`montage`, `convert`).
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEVELS = 30
PER_WORLD = 10
SHOT = "400x225"  # one screenshot on the sheet, 16:9


def map_path(level):
    return os.path.join(ROOT, "assets/Resources/Levels", f"Level{level}.tmj")


def start_and_finish_x(level):
    """World x of the hero's start and of the level's finish zone in its map (docs/levels.md has the units)."""
    path = map_path(level)
    with open(path) as f:
        data = json.load(f)
    props = {p["name"]: p["value"] for p in data.get("properties", [])}
    tile = data["tilewidth"]
    found, starts = [], []

    def template_prefab(obj):
        """The prefab a template object places, and where its origin sits on its picture."""
        with open(os.path.normpath(os.path.join(os.path.dirname(path), obj["template"]))) as f:
            tmpl = json.load(f)
        tprops = {p["name"]: p["value"] for p in tmpl["object"].get("properties", [])}
        with open(os.path.join(ROOT, "assets/tiled/prefabs.tsj")) as f:
            tiles = {t["id"]: t for t in json.load(f)["tiles"]}
        picture = tiles[tmpl["object"]["gid"] - tmpl["tileset"]["firstgid"]]
        pivot = next(float(p["value"].split()[0]) for p in picture["properties"] if p["name"] == "pivot")
        return tprops.get("prefab"), pivot * obj.get("width", tmpl["object"]["width"])

    def walk(layers, offset):
        for layer in layers:
            x = offset + layer.get("offsetx", 0)
            if layer["type"] == "group":
                if layer["name"] == "Finish":  # a group is an object at its offset
                    found.append(x / tile)
                walk(layer["layers"], x)
            for obj in layer.get("objects", []):
                prefab, pivot = template_prefab(obj) if "template" in obj else (None, 0)
                if obj.get("name") == "Finish" or prefab == "Triggers/Finish":
                    found.append(props.get("originX", 0) + (x + obj["x"] + pivot) / tile)
                if obj.get("name") == "PlayerStart":
                    starts.append(props.get("originX", 0) + (x + obj["x"]) / tile)

    walk(data["layers"], 0)
    if not found:
        sys.exit(f"Level{level}: no Finish zone found")
    return (starts[0] if starts else 0), found[0]


def scenario(level, start, end, shots):
    # Halfway from world x 0, where most levels start: the spots the world-1 rows were checked at.
    mid = end / 2 if start <= end / 2 else (start + end) / 2
    return "\n".join([
        "store clear",
        f"store set Unlocked_Level {LEVELS}",
        "load-scene 2",
        "adverts off",
        "frames 3",
        f"call /LevelMap:LevelScreen.launch {level - 1}",
        "wait 1",
        f"screenshot {shots}/L{level}-a.png",
        f'set "//Player:Transform.position" "{mid:.2f} 1 0"',
        "wait 0.6",
        f"screenshot {shots}/L{level}-b.png",
        f'set "//Player:Transform.position" "{end - 3:.2f} 1 0"',
        "wait 0.6",
        f"screenshot {shots}/L{level}-c.png",
        "",
    ])


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--canopy", default=os.path.join(ROOT, "build/debug/src/app/canopy"))
    p.add_argument("--out", default=os.path.join(ROOT, "docs/levels.png"))
    p.add_argument("--keep", help="folder to keep the single screenshots in")
    p.add_argument("--levels", default=",".join(str(n) for n in range(1, LEVELS + 1)),
                   help="comma-separated level numbers (default all with a map); a partial sheet is written to --out")
    args = p.parse_args()
    for tool in ("montage", "convert"):
        if not shutil.which(tool):
            sys.exit(f"{tool} (ImageMagick) is needed for the sheet")

    levels = [int(n) for n in args.levels.split(",") if os.path.exists(map_path(int(n)))]
    work = tempfile.mkdtemp(prefix="contact-sheet-")
    shots = args.keep or os.path.join(work, "shots")
    os.makedirs(shots, exist_ok=True)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    for n in levels:
        path = os.path.join(work, f"level{n}.scenario")
        with open(path, "w") as f:
            f.write(scenario(n, *start_and_finish_x(n), shots))
        data = os.path.join(work, f"data{n}")
        run = subprocess.run([args.canopy, "--headless", "--scenario", path, "--data-dir", data, "--fresh-data"],
                             cwd=ROOT, env=env, capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"Level{n}: the screenshot run failed:\n{run.stderr[-2000:]}")

    # Rows: a label, then start / middle / end; one column of rows per world.
    def row_of(n):
        label = os.path.join(work, f"label{n}.png")
        subprocess.run(["convert", "-size", "70x225", "xc:#222222", "-fill", "#eeeeee", "-font", "DejaVu-Sans",
                        "-pointsize", "26", "-gravity", "center", "-annotate", "+0+0", f"L{n}", label], check=True)
        row = os.path.join(work, f"row{n}.png")
        if n in levels:
            pics = [os.path.join(shots, f"L{n}-{s}.png") for s in "abc"]
            subprocess.run(["convert", label] + [x for pic in pics for x in ("(", pic, "-resize", SHOT + "!", ")")] +
                           ["+append", row], check=True)
        else:
            subprocess.run(["convert", label, "(", "-size", "1200x225", "xc:#333333", ")", "+append", row], check=True)
        return row

    worlds = sorted({(n - 1) // PER_WORLD for n in levels})
    columns = []
    for w in worlds:
        numbers = [n for n in range(w * PER_WORLD + 1, (w + 1) * PER_WORLD + 1)]
        if len(worlds) == 1:
            numbers = [n for n in numbers if n in levels]
        column = os.path.join(work, f"world{w}.png")
        subprocess.run(["convert"] + [row_of(n) for n in numbers] + ["-append", column], check=True)
        columns.append(column)
    # 8-bit and 256 colours: a fifth of the size of the full-depth sheet, and enough to look at.
    subprocess.run(["convert"] + columns + ["-background", "#111111", "-splice", "10x0", "+append", "-strip", "-depth",
                    "8", "-colors", "256", args.out], check=True)
    shutil.rmtree(work)
    print(f"wrote {args.out}")


if __name__ == "__main__":
    main()
