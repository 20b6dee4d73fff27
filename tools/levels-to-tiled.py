#!/usr/bin/env python3
"""One-shot move of scene-format levels (Resources/Levels/LevelN.json) to Tiled maps (LevelN.tmj).

    tools/levels-to-tiled.py [--assets DIR] [--keep] [LevelN.json ...]

Run build/<preset>/tools/tiledgen/tiledgen first: the maps use its templates and tilesets. Safe to
run again: each map is written anew from its JSON file, which is then removed (--keep keeps it).

How a level maps (docs/levels.md has the conventions the game reads):
  an object with children      a group layer (its position is the layer's offset)
  a prefab copy                an object from the prefab's template
  a sprite without children    a tile object showing that sprite
  a box collider without art   a rectangle the size of the collider
  anything else                a point
  a ground strip (a solid box over a row of tile sprites) becomes a solid tile layer
Fields become class properties named after their component; tag, layer, active, z as plain ones.
"""
import argparse
import json
import math
import os
import sys

T = 100  # map pixels per world unit: one tile is one unit
FLIP_H, FLIP_V = 0x80000000, 0x40000000


def load(path):
    with open(path) as f:
        return json.load(f)


class Converter:
    def __init__(self, assets):
        self.assets = assets
        tiled = os.path.join(assets, "tiled")
        self.prefab_set = load(os.path.join(tiled, "prefabs.tsj"))
        self.sprite_set = load(os.path.join(tiled, "sprites.tsj"))
        self.prefab_tiles = {}
        for t in self.prefab_set["tiles"]:
            props = {p["name"]: p["value"] for p in t.get("properties", [])}
            self.prefab_tiles[props["prefab"]] = (t, props)
        self.sprite_tiles = {}
        for t in self.sprite_set["tiles"]:
            props = {p["name"]: p["value"] for p in t.get("properties", [])}
            self.sprite_tiles[os.path.normpath(os.path.join("tiled", t["image"]))] = (t, props)
        project = load(os.path.join(assets, "canopy.tiled-project"))
        self.types = {t["name"]: t for t in project["propertyTypes"]}
        game = load(os.path.join(assets, "scenes", "Game.json"))
        self.hero_start = next(o for o in game["objects"] if o.get("name") == "Player").get("position", [0, 0])
        self.sprite_first = 1
        self.trimmed = []
        # As the editor numbers them when it saves a map: each tileset right after the one before.
        self.prefab_first = 1 + max(t["id"] for t in self.sprite_set["tiles"]) + 1

    # ---- values ----------------------------------------------------------------------------

    def member_value(self, member, v):
        t, pt = member.get("type"), member.get("propertyType")
        if t == "class" and pt in ("vec2", "vec3", "vec4"):
            if isinstance(v, (int, float)):
                v = [v, v]
            return {a: float(x) for a, x in zip("xyzw", v) if x != 0}
        if t == "color":
            if isinstance(v, str) and v.startswith("#"):
                rgb, a = v[1:7], (v[7:9] if len(v) == 9 else "ff")
                return "#" + a + rgb
            if isinstance(v, list):
                c = [round(max(0, min(1, x)) * 255) for x in v] + [255]
                return "#%02x%02x%02x%02x" % (c[3] if len(v) == 4 else 255, c[0], c[1], c[2])
        if t == "string" and not isinstance(v, str) and pt is None:
            return json.dumps(v)  # lists as JSON text
        if v is None:
            return ""
        return v

    def class_property(self, comp, drop=()):
        ctype = comp["type"]
        decl = self.types.get(ctype)
        if decl is None:
            raise SystemExit("unknown component type %s" % ctype)
        members = {m["name"]: m for m in decl["members"]}
        value = {}
        for k, v in comp.get("fields", {}).items():
            if k in drop:
                continue
            if k not in members:
                raise SystemExit("%s has no field %s" % (ctype, k))
            value[k] = self.member_value(members[k], v)
        if comp.get("enabled") is False:
            value["enabled"] = False
        return {"name": ctype, "type": "class", "propertytype": ctype, "value": value}

    def object_properties(self, o, drop_fields=None, with_z=True):
        props = []
        seen = set()
        for c in o.get("components", []):
            if c["type"] in seen:
                raise SystemExit("two %s components on %s" % (c["type"], o.get("name")))
            seen.add(c["type"])
            drop = (drop_fields or {}).get(c["type"], ())
            p = self.class_property(c, drop)
            if p["value"] or c["type"] not in (drop_fields or {}):
                props.append(p)
        if "tag" in o:
            props.append({"name": "tag", "type": "string", "value": o["tag"]})
        if "layer" in o:
            props.append({"name": "layer", "type": "int", "value": o["layer"]})
        if o.get("active") is False:
            props.append({"name": "active", "type": "bool", "value": False})
        pos = o.get("position", [0, 0])
        if with_z and len(pos) > 2 and pos[2] != 0:
            props.append({"name": "z", "type": "float", "value": pos[2]})
        return props

    # ---- geometry --------------------------------------------------------------------------

    def px(self, x, y):
        """Local world units to map pixels of the parent's frame."""
        return (x - self.origin_x) * T, (self.origin_y + self.rows - y) * T

    @staticmethod
    def scale_of(o):
        s = o.get("scale", 1)
        if isinstance(s, (int, float)):
            return float(s), float(s)
        return float(s[0]), float(s[1])

    @staticmethod
    def rotation_of(o):
        r = o.get("rotation", 0)
        return float(r if isinstance(r, (int, float)) else r[2])

    def picture_object(self, o, tile, props, gid, scale, rotation):
        """A tile object whose picture's pivot is the object's origin."""
        ppu = float(props.get("ppu", 100))
        pvx, pvy = [float(v) for v in props.get("pivot", "0.5 0.5").split()]
        tw, th = tile["imagewidth"] / ppu, tile["imageheight"] / ppu
        sx, sy = scale
        if sx < 0:
            gid |= FLIP_H
            pvx = 1 - pvx
        if sy < 0:
            gid |= FLIP_V
            pvy = 1 - pvy
        w, h = tw * abs(sx), th * abs(sy)
        pos = o.get("position", [0, 0])
        a = math.radians(rotation)
        dx, dy = pvx * w, pvy * h
        bx = pos[0] - (dx * math.cos(a) - dy * math.sin(a))
        by = pos[1] - (dx * math.sin(a) + dy * math.cos(a))
        x, y = self.px(bx, by)
        return {"gid": gid, "x": clean(x), "y": clean(y), "width": clean(w * T), "height": clean(h * T),
                "rotation": clean(-rotation)}

    # ---- objects ---------------------------------------------------------------------------

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def leaf(self, o):
        pos = o.get("position", [0, 0])
        scale, rotation = self.scale_of(o), self.rotation_of(o)
        obj = {"id": self.new_id(), "name": o.get("name", ""), "type": "", "visible": True}
        if "prefab" in o:
            tile, props = self.prefab_tiles[o["prefab"]]
            prefab = load(os.path.join(self.assets, "Resources", o["prefab"] + ".json"))["objects"][0]
            base = self.scale_of(prefab)
            if "scale" in o:
                scale = (scale[0] / base[0], scale[1] / base[1])
            else:
                scale = (1.0, 1.0)
            if "rotation" not in o:
                rotation = 0.0
            if "position" not in o:
                pos = prefab.get("position", [0, 0])
                o = dict(o, position=pos)
            geo = self.picture_object(o, tile, props, self.prefab_first + tile["id"], scale, rotation)
            rel = os.path.relpath(os.path.join(self.assets, "tiled", "templates", o["prefab"] + ".tj"), self.level_dir)
            obj = {"id": obj["id"], "template": rel, "name": o.get("name", prefab.get("name", "")), "x": geo["x"], "y": geo["y"]}
            tmpl = load(os.path.join(self.assets, "tiled", "templates", o["prefab"] + ".tj"))["object"]
            if abs(geo["width"] - tmpl["width"]) > 1e-6 or abs(geo["height"] - tmpl["height"]) > 1e-6:
                obj["width"], obj["height"] = geo["width"], geo["height"]
            if geo["gid"] != self.prefab_first + tile["id"]:
                obj["gid"] = geo["gid"]
            if geo["rotation"]:
                obj["rotation"] = geo["rotation"]
            if not obj["name"] or "name" not in o:
                del obj["name"]  # the template's name, as the editor writes it
            props = self.object_properties(o)
            if props:
                obj["properties"] = props
            return obj
        comps = {c["type"]: c for c in o.get("components", [])}
        sr = comps.get("SpriteRenderer")
        if sr and sr.get("fields", {}).get("sprite") and os.path.normpath(sr["fields"]["sprite"]) in self.sprite_tiles:
            tile, props = self.sprite_tiles[os.path.normpath(sr["fields"]["sprite"])]
            geo = self.picture_object(o, tile, props, self.sprite_first + tile["id"], scale, rotation)
            obj.update(geo)
            carried = ("sprite", "color") if self.tint_of(o) else ("sprite",)
            p = self.object_properties(o, {"SpriteRenderer": carried})
        elif "BoxCollider" in comps and not comps["BoxCollider"].get("fields", {}).get("size") is None or "BoxCollider" in comps:
            f = comps["BoxCollider"].get("fields", {})
            size = f.get("size", [1, 1])
            off = f.get("offset", [0, 0])
            sx, sy = scale
            if abs(abs(sx) - abs(sy)) > 1e-9:
                raise SystemExit("a collider object with a stretched scale: %s" % o.get("name"))
            a = math.radians(rotation)
            w, h = abs(size[0] * sx), abs(size[1] * sy)
            cx = pos[0] + (off[0] * sx * math.cos(a) - off[1] * sy * math.sin(a))
            cy = pos[1] + (off[0] * sx * math.sin(a) + off[1] * sy * math.cos(a))
            tlx = cx + (-w / 2 * math.cos(a) - h / 2 * math.sin(a))
            tly = cy + (-w / 2 * math.sin(a) + h / 2 * math.cos(a))
            x, y = self.px(tlx, tly)
            obj.update({"x": clean(x), "y": clean(y), "width": clean(w * T), "height": clean(h * T), "rotation": clean(-rotation)})
            p = self.object_properties(o, {"BoxCollider": ("size",)})
            if sx != 1:
                p.append({"name": "scale", "type": "float", "value": sx})
        else:
            x, y = self.px(pos[0], pos[1])
            obj.update({"x": clean(x), "y": clean(y), "width": 0, "height": 0, "point": True, "rotation": 0})
            p = self.object_properties(o)
            if rotation:
                p.append({"name": "rotation", "type": "float", "value": rotation})
            sx, sy = scale
            if sx != 1 or sy != 1:
                if sx != sy:
                    raise SystemExit("a point with a stretched scale: %s" % o.get("name"))
                p.append({"name": "scale", "type": "float", "value": sx})
        if p:
            obj["properties"] = p
        return obj

    def ground_cells(self, o):
        """A solid strip of tiles: its cells (column, row from the top of the map) and picture, or None."""
        if "prefab" in o or [c["type"] for c in o.get("components", [])] != ["BoxCollider"]:
            return None
        f = o["components"][0].get("fields", {})
        if f.get("isTrigger") or o.get("rotation") or o.get("scale", 1) != 1:
            return None
        kids = o.get("children", [])
        tiles = [k for k in kids if k.get("name") == "Tile"]
        rest = [k for k in kids if k.get("name") != "Tile"]
        if not tiles or any(k.get("children") or k.get("name") != "Soil" for k in rest):
            return None
        px, py = o.get("position", [0, 0])[:2]
        size, off = f.get("size", [1, 1]), f.get("offset", [0, 0])
        lo = (px + off[0] - size[0] / 2, py + off[1] - size[1] / 2)
        hi = (px + off[0] + size[0] / 2, py + off[1] + size[1] / 2)
        cells = {}
        look = None
        shift = None  # a strip laid half a tile off the grid becomes a layer moved by that much
        for t in tiles:
            comps = t.get("components", [])
            if [c["type"] for c in comps] != ["SpriteRenderer"] or t.get("scale", 1) != 1 or t.get("rotation"):
                return None
            fields = comps[0].get("fields", {})
            sprite = os.path.normpath(fields.get("sprite", ""))
            if sprite not in self.sprite_tiles:
                return None
            other = {k: v for k, v in fields.items() if k != "sprite"}
            if look is None:
                look = other
            elif other != look:
                return None
            tile, props = self.sprite_tiles[sprite]
            pvx, pvy = [float(v) for v in props.get("pivot", "0.5 0.5").split()]
            ppu = float(props.get("ppu", 100))
            if abs(tile["imagewidth"] / ppu - 1) > 1e-6 or abs(tile["imageheight"] / ppu - 1) > 1e-6:
                return None
            tx, ty = t.get("position", [0, 0])[:2]
            left, bottom = px + tx - pvx, py + ty - pvy
            frac = (round(left - math.floor(left + 1e-9), 6) % 1, round(bottom - math.floor(bottom + 1e-9), 6) % 1)
            if shift is None:
                shift = frac
            elif abs(frac[0] - shift[0]) > 1e-6 or abs(frac[1] - shift[1]) > 1e-6:
                return None
            cells[(int(round(left - shift[0])), int(round(bottom - shift[1])))] = self.sprite_first + tile["id"]
        lo = (lo[0] - shift[0], lo[1] - shift[1])
        hi = (hi[0] - shift[0], hi[1] - shift[1])
        xs = [x for x, _ in cells]
        ys = [y for _, y in cells]
        if len(cells) != (max(xs) - min(xs) + 1) * (max(ys) - min(ys) + 1):
            return None
        # The collider must be what the tiles show. One reaching up to half a tile past the last tile
        # (ground to stand on beside its picture, up to a wall) gets one more tile there, so that
        # the floor still meets what it met.
        if abs(lo[1] - min(ys)) > 1e-6 or abs(hi[1] - max(ys) - 1) > 1e-6:
            return None
        over_left, over_right = min(xs) - lo[0], hi[0] - max(xs) - 1
        if not (-1e-6 <= over_left <= 0.5 + 1e-6 and -1e-6 <= over_right <= 0.5 + 1e-6):
            return None
        edge = cells[(min(xs), min(ys))]
        if over_left > 1e-6:
            for y in set(ys):
                cells[(min(xs) - 1, y)] = edge
        if over_right > 1e-6:
            for y in set(ys):
                cells[(max(xs) + 1, y)] = edge
        if over_left > 1e-6 or over_right > 1e-6:
            self.trimmed.append("%s: %s (%.2g left, %.2g right)" % (self.level_name, o.get("name"), over_left, over_right))
        for (x, y) in cells:
            if not (0 <= x - self.origin_x < self.columns and 0 <= self.origin_y + self.rows - 1 - y < self.rows):
                return None
        return cells, look or {}, rest, shift

    def layers_of(self, children, path):
        layers = []
        objects = None
        for i, c in enumerate(children):
            ground = None if "prefab" in c else self.ground_cells(c)
            if ground:
                cells, look, rest, shift = ground
                data = [0] * (self.columns * self.rows)
                for (x, y), gid in cells.items():
                    col, row = x - self.origin_x, self.origin_y + self.rows - 1 - y
                    data[row * self.columns + col] = gid
                props = [{"name": "solid", "type": "bool", "value": True}]
                if look:
                    props.append({"name": "TileLayer", "type": "class", "propertytype": "TileLayer",
                                  "value": {k: self.member_value({"type": "int"}, v) for k, v in look.items()}})
                for k in ("tag", "layer"):
                    if k in c:
                        props.append({"name": k, "type": "string" if k == "tag" else "int", "value": c[k]})
                pos = c.get("position", [0, 0])
                if len(pos) > 2 and pos[2]:
                    props.append({"name": "z", "type": "float", "value": pos[2]})
                layer = {"id": self.new_layer(), "name": c.get("name", ""), "type": "tilelayer", "width": self.columns,
                         "height": self.rows, "x": 0, "y": 0, "opacity": 1, "visible": True, "data": data,
                         "properties": props}
                if shift[0] or shift[1]:
                    layer["offsetx"], layer["offsety"] = clean(shift[0] * T), clean(-shift[1] * T)
                layers.append(layer)
                objects = None
                for s in rest:  # the soil under a strip stays a picture beside it
                    s = dict(s)
                    sp = s.get("position", [0, 0])
                    cp = c.get("position", [0, 0])
                    s["position"] = [sp[0] + cp[0], sp[1] + cp[1]] + ([sp[2]] if len(sp) > 2 else [])
                    tint = self.tint_of(s)
                    if objects is None or objects.get("tintcolor") != tint:
                        objects = self.object_layer(path, layers, tint)
                    objects["objects"].append(self.leaf(s))
                continue
            if c.get("children") and "prefab" not in c:
                layers.append(self.group(c, path))
                objects = None
                continue
            if c.get("children"):
                raise SystemExit("a prefab copy with added children: %s" % c.get("name"))
            tint = self.tint_of(c)
            if objects is None or objects.get("tintcolor") != tint:
                objects = self.object_layer(path, layers, tint)
            objects["objects"].append(self.leaf(c))
        return layers

    def tint_of(self, o):
        """A plain picture's colour, which its layer carries so that the editor shows it too."""
        if "prefab" in o:
            return None
        for c in o.get("components", []):
            if c["type"] == "SpriteRenderer" and "color" in c.get("fields", {}):
                col = c["fields"]["color"]
                if isinstance(col, str) and col.startswith("#") and len(col) in (7, 9):
                    return "#" + (col[7:9] if len(col) == 9 and col[7:9].lower() != "ff" else "") + col[1:7]
        return None

    def object_layer(self, path, layers, tint=None):
        layer = {"id": self.new_layer(), "name": "Objects", "type": "objectgroup", "draworder": "index", "x": 0, "y": 0,
                 "opacity": 1, "visible": True, "objects": []}
        if tint:
            layer["tintcolor"] = tint
        layers.append(layer)
        return layer

    def new_layer(self):
        self.next_layer += 1
        return self.next_layer - 1

    def group(self, o, path):
        pos = o.get("position", [0, 0])
        saved = (self.origin_x, self.origin_y)
        # Children are placed in the group's own frame: the group's offset moves them in the editor.
        layer = {"id": self.new_layer(), "name": o.get("name", ""), "type": "group", "x": 0, "y": 0, "opacity": 1,
                 "visible": True, "offsetx": clean(pos[0] * T), "offsety": clean(-pos[1] * T)}
        if not layer["offsetx"] and not layer["offsety"]:
            del layer["offsetx"], layer["offsety"]
        props = self.object_properties(o)
        r = self.rotation_of(o)
        if r:
            props.append({"name": "rotation", "type": "float", "value": r})
        sx, sy = self.scale_of(o)
        if sx != 1 or sy != 1:
            if sx != sy:
                raise SystemExit("a group with a stretched scale: %s" % o.get("name"))
            props.append({"name": "scale", "type": "float", "value": sx})
        if props:
            layer["properties"] = props
        # A group that is moved by a fraction of a tile cannot hold tile layers on the grid.
        layer["layers"] = self.layers_of(o.get("children", []), path + "/" + o.get("name", ""))
        self.origin_x, self.origin_y = saved
        return layer

    # ---- bounds ----------------------------------------------------------------------------

    def bounds(self, o, at, out):
        pos = o.get("position", [0, 0])
        p = (at[0] + pos[0], at[1] + pos[1])
        out.append(p)
        for c in o.get("components", []):
            f = c.get("fields", {})
            if c["type"] == "BoxCollider":
                s, off = f.get("size", [1, 1]), f.get("offset", [0, 0])
                out.append((p[0] + off[0] - s[0] / 2, p[1] + off[1] - s[1] / 2))
                out.append((p[0] + off[0] + s[0] / 2, p[1] + off[1] + s[1] / 2))
        for k in o.get("children", []):
            self.bounds(k, p, out)

    def convert(self, src, dst):
        level = load(src)
        root = level["objects"][0]
        self.level_dir = os.path.dirname(os.path.abspath(dst))
        pts = [tuple(self.hero_start[:2])]
        self.bounds(root, (0, 0), pts)
        self.origin_x = int(math.floor(min(p[0] for p in pts))) - 4
        self.origin_y = int(math.floor(min(p[1] for p in pts))) - 4
        self.columns = int(math.ceil(max(p[0] for p in pts))) - self.origin_x + 4
        self.rows = int(math.ceil(max(p[1] for p in pts))) - self.origin_y + 6
        self.next_id, self.next_layer = 1, 1
        self.level_name = os.path.basename(src)
        layers = self.layers_of(root.get("children", []), "")
        start = {"id": self.new_id(), "name": "PlayerStart", "type": "", "visible": True, "point": True, "width": 0,
                 "height": 0, "rotation": 0}
        start["x"], start["y"] = [clean(v) for v in self.px(self.hero_start[0], self.hero_start[1])]
        layers.append({"id": self.new_layer(), "name": "Hero", "type": "objectgroup", "draworder": "index", "x": 0, "y": 0,
                       "opacity": 1, "visible": True, "objects": [start]})
        props = [{"name": "originX", "type": "float", "value": self.origin_x},
                 {"name": "originY", "type": "float", "value": self.origin_y}]
        props += self.object_properties(root)
        if root.get("name") != os.path.splitext(os.path.basename(dst))[0]:
            props.append({"name": "name", "type": "string", "value": root.get("name", "")})
        rel = lambda f: os.path.relpath(os.path.join(self.assets, "tiled", f), self.level_dir)
        out = {"compressionlevel": -1, "height": self.rows, "infinite": False, "layers": layers,
               "nextlayerid": self.next_layer, "nextobjectid": self.next_id, "orientation": "orthogonal",
               "properties": props, "renderorder": "right-down", "tiledversion": "1.8.2", "tileheight": T,
               "tilesets": [{"firstgid": self.sprite_first, "source": rel("sprites.tsj")},
                            {"firstgid": self.prefab_first, "source": rel("prefabs.tsj")}],
               "tilewidth": T, "type": "map", "version": "1.8", "width": self.columns}
        sort_properties(out)
        write_map(out, dst)


def write_map(m, path):
    """Indented JSON with each tile layer's data on one line, as the editor writes it."""
    rows = []

    def mark(x):
        if isinstance(x, dict):
            if x.get("type") == "tilelayer" and isinstance(x.get("data"), list):
                rows.append(x["data"])
                x = dict(x, data="@@data%d@@" % (len(rows) - 1))
            return {k: mark(v) for k, v in x.items()}
        if isinstance(x, list):
            return [mark(v) for v in x]
        return x

    text = json.dumps(mark(m), indent=1)
    for i, data in enumerate(rows):
        text = text.replace('"@@data%d@@"' % i, json.dumps(data, separators=(",", ":")))
    with open(path, "w") as f:
        f.write(text + "\n")


def sort_properties(x):
    """Properties by name, as the editor writes them."""
    if isinstance(x, dict):
        if isinstance(x.get("properties"), list):
            x["properties"].sort(key=lambda p: p["name"])
        for v in x.values():
            sort_properties(v)
    elif isinstance(x, list):
        for v in x:
            sort_properties(v)


def clean(v):
    r = round(v, 6)
    return int(r) if r == int(r) else r


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--assets", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets"))
    ap.add_argument("--keep", action="store_true", help="keep the JSON files")
    ap.add_argument("files", nargs="*")
    args = ap.parse_args()
    assets = os.path.abspath(args.assets)
    conv = Converter(assets)
    files = args.files or sorted(os.path.join(assets, "Resources", "Levels", f)
                                 for f in os.listdir(os.path.join(assets, "Resources", "Levels")) if f.endswith(".json"))
    for src in files:
        dst = os.path.splitext(src)[0] + ".tmj"
        conv.convert(src, dst)
        print("levels-to-tiled: %s -> %s" % (os.path.relpath(src, assets), os.path.relpath(dst, assets)))
        if not args.keep:
            os.remove(src)
    for t in conv.trimmed:
        print("levels-to-tiled: a tile added where the collider reached past the last one: %s" % t)


if __name__ == "__main__":
    sys.exit(main())
