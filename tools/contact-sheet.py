#!/usr/bin/env python3
"""Contact sheet of world 1: one row per level, screenshots at the start, the middle and the end.

    tools/contact-sheet.py [--canopy build/debug/src/app/canopy] [--out docs/levels.png] [--keep DIR]

Each level is launched from the map as a player would; the middle and end shots place the hero at the
middle of the level and 3 units before its finish, so they show the scenery rather than a played route.
Needs ImageMagick (`montage`, `convert`) for the sheet.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEVELS = 10
SHOT = "400x225"  # one screenshot on the sheet, 16:9


def finish_x(level):
    """World x of the level's finish zone in its map (LevelN.tmj; docs/levels.md has the units)."""
    path = os.path.join(ROOT, "assets/Resources/Levels", f"Level{level}.tmj")
    with open(path) as f:
        data = json.load(f)
    props = {p["name"]: p["value"] for p in data.get("properties", [])}
    tile = data["tilewidth"]
    found = []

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

    walk(data["layers"], 0)
    if not found:
        sys.exit(f"Level{level}: no Finish zone found")
    return found[0]


def scenario(level, end, shots):
    mid = end / 2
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
                   help="comma-separated level numbers (default all); a partial sheet is written to --out")
    args = p.parse_args()
    for tool in ("montage", "convert"):
        if not shutil.which(tool):
            sys.exit(f"{tool} (ImageMagick) is needed for the sheet")

    levels = [int(n) for n in args.levels.split(",")]
    work = tempfile.mkdtemp(prefix="contact-sheet-")
    shots = args.keep or os.path.join(work, "shots")
    os.makedirs(shots, exist_ok=True)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    for n in levels:
        path = os.path.join(work, f"level{n}.scenario")
        with open(path, "w") as f:
            f.write(scenario(n, finish_x(n), shots))
        data = os.path.join(work, f"data{n}")
        run = subprocess.run([args.canopy, "--headless", "--scenario", path, "--data-dir", data, "--fresh-data"],
                             cwd=ROOT, env=env, capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"Level{n}: the screenshot run failed:\n{run.stderr[-2000:]}")

    # Rows: a label, then start / middle / end.
    rows = []
    for n in levels:
        label = os.path.join(work, f"label{n}.png")
        subprocess.run(["convert", "-size", "70x225", "xc:#222222", "-fill", "#eeeeee", "-font", "DejaVu-Sans",
                        "-pointsize", "26", "-gravity", "center", "-annotate", "+0+0", f"L{n}", label], check=True)
        row = os.path.join(work, f"row{n}.png")
        pics = [os.path.join(shots, f"L{n}-{s}.png") for s in "abc"]
        subprocess.run(["convert", label] + [x for pic in pics for x in ("(", pic, "-resize", SHOT + "!", ")")] +
                       ["+append", row], check=True)
        rows.append(row)
    # 8-bit and 256 colours: a fifth of the size of the full-depth sheet, and enough to look at.
    subprocess.run(["convert"] + rows + ["-append", "-strip", "-depth", "8", "-colors", "256", args.out], check=True)
    shutil.rmtree(work)
    print(f"wrote {args.out}")


if __name__ == "__main__":
    main()
