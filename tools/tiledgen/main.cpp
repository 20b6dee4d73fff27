// tiledgen: what the map editor needs to know about the game, generated from the game itself.
//   tiledgen [--assets DIR]
// writes, under DIR (assets/ by default):
//   tiled/prefabs/<Path>.png      each prefab drawn from its own sprites (colliders for art-less ones)
//   tiled/prefabs.tsj             those pictures as a tileset; each tile names its prefab, pivot, scale
//   tiled/sprites.tsj             every sprite under sprites/, for tile layers and placed pictures
//   tiled/templates/<Path>.tj     one object template per prefab
//   canopy.tiled-project          folders, custom property types from the reflection, the play command
// Run it again after adding or changing a prefab or a component's fields.

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/PixelImage.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

using ojson = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// A unit always counts 100 map pixels here, even when a wide prefab's picture holds fewer. Object
// sizes in the templates come from this constant, picture sizes from Picture::ppu.
constexpr double mapPixelsPerUnit = 100;  // one tile of the maps is one world unit
constexpr int maxPicture = 2048;          // pictures of wide prefabs (a level's props) are scaled down

// Creates the missing parent folders first, since std::ofstream does not, and replaces an existing
// file whole. Binary mode keeps the "\n" line ends the same on every platform.
bool writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

// Source-over blending of straight (not premultiplied) ARGB pixels, with src's top-left corner at
// (x, y) of dst; whatever falls outside dst is clipped. Half-covering red (alpha 128) over opaque
// black gives a = 0.502, da = 0.498, oa = 1, so red becomes 128 and the result stays opaque.
void blendOver(PixelImage& dst, const PixelImage& src, int x, int y) {
    for (int sy = 0; sy < src.height; ++sy)
        for (int sx = 0; sx < src.width; ++sx) {
            int dx = x + sx, dy = y + sy;
            if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
            uint32_t s = src.at(sx, sy), sa = s >> 24;
            // Besides saving work, this keeps oa above zero: two fully transparent pixels would
            // otherwise divide by zero in mix.
            if (!sa) continue;
            uint32_t& d = dst.at(dx, dy);
            float a = sa / 255.0f, da = (d >> 24) / 255.0f * (1 - a), oa = a + da;
            auto mix = [&](int sh) {
                return uint32_t(std::lround(std::clamp((((s >> sh) & 255) * a + ((d >> sh) & 255) * da) / oa, 0.0f, 255.0f))) << sh;
            };
            d = uint32_t(std::lround(oa * 255)) << 24 | mix(16) | mix(8) | mix(0);
        }
}

// activeSelf speaks for one object only, so the object and each of its ancestors are asked: one
// inactive parent hides everything below it.
bool shown(const GameObject* g) {
    for (const Transform* t = &g->transform(); t; t = t->parent())
        if (!t->gameObject()->activeSelf()) return false;
    return true;
}

// Visits the parent before its children and siblings in their order. drawPrefab depends on this
// order for sprites that tie in its sort. Inactive objects are visited too, so a callback that
// wants only visible ones has to ask shown() itself.
void walk(GameObject* g, const std::function<void(GameObject*)>& f) {
    f(g);
    for (int i = 0; i < g->transform().childCount(); ++i) walk(g->transform().getChild(i)->gameObject(), f);
}

// A drawn prefab and how it sits in the world. The pivot is the root's position as a fraction of
// the picture, measured from the bottom left; it falls outside 0..1 when the art lies wholly to
// one side of the root. worldW and worldH are the pixel size divided by ppu.
struct Picture {
    PixelImage image;
    double ppu = 100;
    double pivotX = 0.5, pivotY = 0.5;
    double worldW = 0, worldH = 0;
};

/// The prefab as the game draws it, relative to its root's position.
Picture drawPrefab(GameObject* root) {
    glm::vec3 origin = root->transform().position();
    // Corners are held relative to the root. The code below takes corner 0 to 1 as the sprite's
    // width and 0 to 3 as its height.
    struct Item {
        SpriteRenderer* r;
        glm::vec2 corners[4];
    };
    std::vector<Item> items;
    walk(root, [&](GameObject* g) {
        if (!shown(g)) return;
        for (auto& c : g->components())
            if (auto* r = dynamic_cast<SpriteRenderer*>(c.get()); r && r->enabled() && r->visible && r->sprite) {
                Item it{r, {}};
                r->worldCorners(it.corners);
                for (auto& p : it.corners) p -= glm::vec2(origin);
                items.push_back(it);
            }
    });
    // Painting order: lower sortingOrder first, then larger z first, so later items cover earlier
    // ones. The sort is stable so that full ties keep the hierarchy order from walk.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.r->sortingOrder != b.r->sortingOrder) return a.r->sortingOrder < b.r->sortingOrder;
        return a.r->transform()->position().z > b.r->transform()->position().z;
    });
    // Art-less prefabs (zones, triggers) show their colliders.
    struct Box {
        glm::vec2 lo, hi;
        bool trigger;
    };
    std::vector<Box> boxes;
    // Colliders are gathered only when no sprite was found, and inactive objects count here as
    // well. Each box is taken as axis-aligned: scale and offset are applied, rotation is not.
    if (items.empty())
        walk(root, [&](GameObject* g) {
            for (auto& c : g->components())
                if (auto* b = dynamic_cast<BoxCollider*>(c.get())) {
                    glm::vec3 s = g->transform().lossyScale();
                    glm::vec2 centre = glm::vec2(g->transform().position() - origin) + b->offset * glm::vec2(s);
                    // A mirrored object has a negative scale; without abs its lo and hi would
                    // change places. Size 2 at scale -1 gives half = 1, not -1.
                    glm::vec2 half = glm::abs(b->size * glm::vec2(s)) / 2.0f;
                    boxes.push_back({centre - half, centre + half, b->isTrigger});
                }
        });
    glm::vec2 lo{-0.25f}, hi{0.25f};
    bool first = true;
    // The first point replaces the default square instead of widening it: a single sprite spanning
    // x = 3 to 5 gives bounds 3..5, not -0.25..5.
    auto grow = [&](glm::vec2 p) {
        if (first) lo = hi = p, first = false;
        lo = glm::min(lo, p), hi = glm::max(hi, p);
    };
    for (auto& it : items)
        for (auto& p : it.corners) grow(p);
    for (auto& b : boxes) grow(b.lo), grow(b.hi);
    if (first) lo = {-0.25f, -0.25f}, hi = {0.25f, 0.25f};
    Picture pic;
    // The floor of 0.05 units keeps flat or zero-sized bounds from dividing by zero in the next
    // line.
    double w = std::max(0.05, double(hi.x - lo.x)), h = std::max(0.05, double(hi.y - lo.y));
    // Up to 20.48 units the picture gets 100 pixels per unit; beyond that the longer side is held
    // to maxPicture. A prefab 10 units wide is drawn 1000 pixels wide, one of 40 units at 51.2 per
    // unit and so 2048 pixels.
    pic.ppu = std::min(100.0, maxPicture / std::max(w, h));
    int pw = std::max(1, int(std::ceil(w * pic.ppu))), ph = std::max(1, int(std::ceil(h * pic.ppu)));
    // The world size is taken back from the rounded-up pixel count, so that pixels, ppu and units
    // agree exactly: 1.234 units need 124 pixels, and worldW becomes 1.24.
    pic.worldW = pw / pic.ppu, pic.worldH = ph / pic.ppu;
    // The root is the origin of these coordinates, so -lo is its distance from the left and bottom
    // edges. With lo.x = -0.5 and a width of 2 the pivot is 0.25.
    pic.pivotX = -lo.x / pic.worldW;
    pic.pivotY = -lo.y / pic.worldH;
    pic.image = PixelImage(pw, ph, 0);
    // World y points up and image rows run down, so y is measured from the top. The top is lo.y +
    // worldH rather than hi.y, which puts lo.y exactly on the bottom edge even after the height
    // was rounded up.
    auto toPx = [&](glm::vec2 p) { return glm::vec2((p.x - lo.x) * pic.ppu, (lo.y + pic.worldH - p.y) * pic.ppu); };
    for (auto& it : items) {
        glm::vec2 a = toPx(it.corners[0]), b = toPx(it.corners[1]), d = toPx(it.corners[3]);
        // Edge lengths, not the bounding box, give the size, so a rotated sprite is rasterised at
        // its own width and height and only then turned. Sprites under one pixel either way are
        // left out.
        float width = glm::length(b - a), height = glm::length(d - a);
        if (width < 1 || height < 1) continue;
        PixelImage raster = it.r->sprite->rasterise(int(std::lround(width)), int(std::lround(height)));
        PixelTransform t;
        t.width = raster.width, t.height = raster.height;
        // The angle is measured in picture space, where y points down; an upright sprite has its
        // bottom edge running right and gets 0.
        t.angle = float(std::atan2(b.y - a.y, b.x - a.x) * 180 / M_PI);
        // A mirrored quad: its top edge points down the screen from the bottom edge's left turn.
        float cross = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
        // Upright example: a = (0,10), b = (10,10), d = (0,0) gives cross = -100, no flip.
        // Mirrored left to right: a = (10,10), b = (0,10), d = (10,0) gives cross = 100 and an
        // angle of 180; a half turn plus a vertical flip is the same as a horizontal mirror.
        t.flipY = cross > 0;
        t.tint = it.r->color;
        PixelImage placed = PixelOps::transform(raster, t);
        // The middle of the diagonal is the sprite's centre at any rotation. Placing by centre
        // works whatever size the transformed picture has.
        glm::vec2 centre = (b + d) / 2.0f;
        blendOver(pic.image, placed, int(std::lround(centre.x - placed.width / 2.0f)), int(std::lround(centre.y - placed.height / 2.0f)));
    }
    for (auto& bx : boxes) {
        // The y flip turns the box's upper left corner into p0 and its lower right into p1, so p0
        // is the smaller in both axes.
        glm::vec2 p0 = toPx({bx.lo.x, bx.hi.y}), p1 = toPx({bx.hi.x, bx.lo.y});
        uint32_t fill = bx.trigger ? 0x60ff9800u : 0x602196f3u, edge = bx.trigger ? 0xffe65100u : 0xff0d47a1u;
        for (int y = int(p0.y); y < int(std::ceil(p1.y)) && y < ph; ++y)
            for (int x = int(p0.x); x < int(std::ceil(p1.x)) && x < pw; ++x) {
                if (x < 0 || y < 0) continue;
                bool border = x - int(p0.x) < 3 || y - int(p0.y) < 3 || int(std::ceil(p1.x)) - x <= 3 || int(std::ceil(p1.y)) - y <= 3;
                // Pixels are set, not blended: where boxes overlap, the later one in hierarchy
                // order shows. Triggers are orange, solid colliders blue, each with a border three
                // pixels wide.
                pic.image.at(x, y) = border ? edge : fill;
            }
    }
    // With nothing to draw, the default half-unit square becomes a 50 by 50 picture holding a
    // diamond, so the prefab can still be seen and picked in the editor.
    if (items.empty() && boxes.empty())
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
                if (std::abs(x - pw / 2) + std::abs(y - ph / 2) < pw / 2) pic.image.at(x, y) = 0xc0e91e63u;
    return pic;
}

// ---- custom property types --------------------------------------------------------------

struct Types {
    ojson list = ojson::array();
    // Names already claimed. Enums, vectors, structs and components share this one set, so the
    // first type to use a name defines it and later ones only refer to it.
    std::set<std::string> made;
    int next = 1;

    /// The editor's type for a field: {"type": ..., "propertyType": ...}.
    ojson member(const std::string& name, const TypeDesc& d, const void* value) {
        // value is the address of the field inside a default-built sample, so the editor shows the
        // component's real defaults; null gives zeros. The pointer carries no type, so each cast
        // has to match d.kind.
        ojson m = {{"name", name}};
        switch (d.kind) {
        case Kind::Bool:
            m["type"] = "bool", m["value"] = value ? *static_cast<const bool*>(value) : false;
            break;
        case Kind::Int:
            m["type"] = "int", m["value"] = value ? *static_cast<const int*>(value) : 0;
            break;
        case Kind::Int64:
            m["type"] = "int", m["value"] = value ? *static_cast<const long long*>(value) : 0;
            break;
        case Kind::Float:
            m["type"] = "float", m["value"] = value ? double(*static_cast<const float*>(value)) : 0.0;
            break;
        case Kind::Double:
            m["type"] = "float", m["value"] = value ? *static_cast<const double*>(value) : 0.0;
            break;
        case Kind::Quat:
            // A quaternion is offered as a single number starting at 0, whatever the sample holds.
            m["type"] = "float", m["value"] = 0.0;
            break;
        case Kind::String:
            m["type"] = "string", m["value"] = value ? *static_cast<const std::string*>(value) : std::string();
            break;
        case Kind::Color: {
            m["type"] = "color";
            Color c = value ? *static_cast<const Color*>(value) : Color{};
            char buf[16];
            // Channels are clamped to 0..1 and rounded to a byte, and alpha is written first: r =
            // 1, g = 0.5, b = 0, a = 1 becomes #ffff8000.
            auto ch = [](float f) { return int(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
            std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", ch(c.a), ch(c.r), ch(c.g), ch(c.b));
            m["value"] = buf;
            break;
        }
        case Kind::Enum: {
            std::string type = enumType(d);
            m["type"] = "string", m["propertyType"] = type;
            const EnumNames* names = enumNames(d.type);
            // Stays empty when no name has the sample's value; when several names share it, the
            // last one is used.
            std::string v;
            if (names && value)
                for (auto& [n, i] : *names)
                    if (i == d.getEnum(value)) v = n;
            m["value"] = v;
            break;
        }
        case Kind::Vec2:
        case Kind::Vec3:
        case Kind::Vec4: {
            int n = d.kind == Kind::Vec2 ? 2 : d.kind == Kind::Vec3 ? 3 : 4;
            std::string type = vecType(n);
            m["type"] = "class", m["propertyType"] = type;
            ojson v = ojson::object();
            if (value) {
                const float* f = static_cast<const float*>(value);
                static const char* axes[] = {"x", "y", "z", "w"};
                // Zero axes are left out because the members of vecType already default to 0: (0,
                // 1.5, 0) is written as {"y": 1.5}.
                for (int i = 0; i < n; ++i)
                    if (f[i] != 0) v[axes[i]] = double(f[i]);
            }
            m["value"] = v;
            break;
        }
        case Kind::Struct: {
            std::string type = structType(d);
            // The empty object means "no overrides": the defaults shown are those structType took
            // from a fresh struct, not those the owning component sets.
            m["type"] = "class", m["propertyType"] = type, m["value"] = ojson::object();
            break;
        }
        case Kind::ObjectRef:
        case Kind::ComponentRef:
        case Kind::Asset:
        case Kind::Array:
            // References are paths ("//Name", "/Level/Section2/Door"); lists are JSON text.
            m["type"] = "string", m["value"] = "";
            break;
        }
        return m;
    }

    // Defines the enum on first use and returns its name every time. Values are stored as strings,
    // so maps hold the names rather than numbers.
    std::string enumType(const TypeDesc& d) {
        std::string name = d.name;
        if (made.insert(name).second) {
            ojson values = ojson::array();
            if (const EnumNames* names = enumNames(d.type))
                for (auto& [n, i] : *names) values.push_back(n);
            list.push_back({{"id", next++}, {"name", name}, {"type", "enum"}, {"storageType", "string"}, {"values", values}, {"valuesAsFlags", false}});
        }
        return name;
    }
    std::string vecType(int n) {
        std::string name = "vec" + std::to_string(n);
        if (made.insert(name).second) {
            ojson members = ojson::array();
            static const char* axes[] = {"x", "y", "z", "w"};
            for (int i = 0; i < n; ++i) members.push_back({{"name", axes[i]}, {"type", "float"}, {"value", 0.0}});
            list.push_back({{"id", next++}, {"name", name}, {"type", "class"}, {"members", members}});
        }
        return name;
    }
    std::string structType(const TypeDesc& d) {
        std::string name = d.name;
        if (made.insert(name).second) {
            // The entry is added before its members are known, because member() may append further
            // types to the list. It is kept by index, since a reference could dangle once the
            // array grows.
            size_t at = list.size();
            list.push_back({{"id", next++}, {"name", name}, {"type", "class"}, {"members", ojson::array()}});
            ojson members = ojson::array();
            if (const auto* fields = structFields(d.type)) {
                // The sample is untyped memory that nothing frees automatically: create and
                // destroy must stay paired, and the sample must outlive the loop that reads its
                // fields.
                void* sample = d.create();
                for (const FieldInfo& f : *fields) members.push_back(member(f.name, *f.type, f.address(sample)));
                d.destroy(sample);
            }
            list[at]["members"] = members;
        }
        return name;
    }

    void component(const TypeInfo& info) {
        // Types that cannot be created are skipped before their name is claimed; the order of the
        // two tests matters.
        if (!info.create || !made.insert(info.name).second) return;
        std::unique_ptr<Component> sample = info.create();
        ojson members = ojson::array({{{"name", "enabled"}, {"type", "bool"}, {"value", true}}});
        for (const FieldInfo& f : info.fields()) {
            // Only instance fields have a place in the sample whose address can be read.
            if (f.isStatic() || f.isProperty()) continue;
            members.push_back(member(f.name, *f.type, f.address(sample.get())));
        }
        list.push_back({{"id", next++}, {"name", info.name}, {"type", "class"}, {"members", members}});
    }
};

}  // namespace

/// Tile ids by picture from an earlier run: maps refer to tiles by id, so a tile keeps its id
/// and new pictures get new ones after the last.
std::map<std::string, int> knownIds(const fs::path& tileset, int& next) {
    // next ends one above the highest id, not at the number of tiles: ids 0, 1 and 5 give 6. A
    // missing file gives an empty map and numbering from 0.
    std::map<std::string, int> ids;
    next = 0;
    std::ifstream in(tileset);
    if (!in) return ids;
    try {
        ojson ts = ojson::parse(in);
        for (auto& t : ts["tiles"]) {
            ids[t["image"].get<std::string>()] = t["id"].get<int>();
            next = std::max(next, t["id"].get<int>() + 1);
        }
    } catch (const std::exception&) {
        // A file that breaks off halfway may have filled part of the map; it is dropped so that
        // numbering starts afresh.
        ids.clear();
        next = 0;
    }
    return ids;
}

// next must be above every id in the map, as knownIds leaves it; otherwise two pictures would
// share one.
int idFor(std::map<std::string, int>& ids, int& next, const std::string& image) {
    auto it = ids.find(image);
    if (it != ids.end()) return it->second;
    return ids[image] = next++;
}

int main(int argc, char** argv) {
    std::string assets = CANOPY_ASSET_DIR;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--assets" && i + 1 < argc) {
            assets = argv[++i];
        } else {
            std::fprintf(stderr, "usage: tiledgen [--assets DIR]\n");
            return 2;
        }
    }
    Log::setEcho(false);
    Engine engine(assets);
    fs::path root = fs::weakly_canonical(assets);
    fs::path out = root / "tiled";
    // Clearing these folders removes pictures and templates of deleted prefabs. The .tsj files
    // stay, because the ids are read back from them below.
    fs::remove_all(out / "prefabs");
    fs::remove_all(out / "templates");
    int failures = 0;

    // Prefabs: every file under Resources but the levels themselves.
    std::vector<std::string> prefabs;
    for (auto& e : fs::recursive_directory_iterator(root / "Resources")) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        // The path under Resources without its extension is the name Resources::load takes:
        // Resources/Props/Crate.json becomes "Props/Crate".
        std::string rel = e.path().lexically_relative(root / "Resources").replace_extension().generic_string();
        if (rel.rfind("Levels/", 0) == 0) continue;
        prefabs.push_back(rel);
    }
    // Directory iteration has no fixed order; sorting makes new ids come out the same on any
    // machine.
    std::sort(prefabs.begin(), prefabs.end());
    ojson tiles = ojson::array();
    int nextPrefab = 0, nextSprite = 0;
    // Both old tilesets have to be read before they are overwritten further down.
    std::map<std::string, int> prefabIds = knownIds(out / "prefabs.tsj", nextPrefab);
    std::map<std::string, int> spriteIds = knownIds(out / "sprites.tsj", nextSprite);
    for (const std::string& path : prefabs) {
        // The id is taken before loading, so a new prefab that fails still uses up a number and
        // leaves a gap.
        int id = idFor(prefabIds, nextPrefab, "prefabs/" + path + ".png");
        GameObject* prefab = Resources::load(path);
        if (!prefab) {
            std::fprintf(stderr, "tiledgen: cannot load prefab %s\n", path.c_str());
            ++failures;
            continue;
        }
        Picture pic = drawPrefab(prefab);
        fs::path png = out / "prefabs" / (path + ".png");
        fs::create_directories(png.parent_path());
        if (!savePng(pic.image, png.string())) {
            std::fprintf(stderr, "tiledgen: cannot write %s\n", png.c_str());
            ++failures;
            continue;
        }
        char pivot[64];
        std::snprintf(pivot, sizeof pivot, "%.6g %.6g", pic.pivotX, pic.pivotY);
        tiles.push_back({{"id", id},
                         {"image", "prefabs/" + path + ".png"},
                         {"imageheight", pic.image.height},
                         {"imagewidth", pic.image.width},
                         {"properties", ojson::array({{{"name", "pivot"}, {"type", "string"}, {"value", pivot}},
                                                      {{"name", "ppu"}, {"type", "float"}, {"value", pic.ppu}},
                                                      {{"name", "prefab"}, {"type", "string"}, {"value", path}}})}});
        fs::path tj = out / "templates" / (path + ".tj");
        std::string toTileset = fs::path("prefabs.tsj").lexically_relative(fs::path("templates") / path).parent_path().generic_string();
        // Leads from the template's own folder back to the tileset: for "Props/Crate" it is
        // "../../prefabs.tsj".
        std::string source = (fs::relative(out, tj.parent_path()) / "prefabs.tsj").generic_string();
        (void)toTileset;
        // The tileset's firstgid is 1, so tile 0 has gid 1. The size is in map pixels and ignores
        // ppu: a prefab 40 units wide has a 2048 pixel picture but a 4000 pixel object, and the
        // editor stretches it to its true size.
        ojson tmpl = {{"object",
                       {{"gid", id + 1},
                        {"height", pic.worldH * mapPixelsPerUnit},
                        {"id", 1},
                        {"name", prefab->name},
                        {"properties", ojson::array({{{"name", "prefab"}, {"type", "string"}, {"value", path}}})},
                        {"rotation", 0},
                        {"type", ""},
                        {"visible", true},
                        {"width", pic.worldW * mapPixelsPerUnit}}},
                      {"tileset", {{"firstgid", 1}, {"source", source}}},
                      {"type", "template"}};
        writeText(tj, tmpl.dump(1) + "\n");
    }
    // Tiles were added in path order, which differs from id order once prefabs have been added
    // between runs.
    auto byId = [](ojson& list) {
        std::sort(list.begin(), list.end(), [](const ojson& a, const ojson& b) { return a["id"].get<int>() < b["id"].get<int>(); });
    };
    byId(tiles);
    // Zero columns and the 1 by 1 grid mark a collection of separate images. The tile size is that
    // of the largest picture, and at least 1 when the list is empty.
    auto tileset = [](const std::string& name, const ojson& list, const char* align) {
        int w = 1, h = 1;
        for (auto& t : list) w = std::max(w, t["imagewidth"].get<int>()), h = std::max(h, t["imageheight"].get<int>());
        return ojson{{"columns", 0},
                     {"grid", {{"height", 1}, {"orientation", "orthogonal"}, {"width", 1}}},
                     {"margin", 0},
                     {"name", name},
                     {"objectalignment", align},
                     {"spacing", 0},
                     {"tilecount", list.size()},
                     {"tiledversion", "1.8.2"},
                     {"tileheight", h},
                     {"tiles", list},
                     {"tilewidth", w},
                     {"type", "tileset"},
                     {"version", "1.8"}};
    };
    writeText(out / "prefabs.tsj", tileset("prefabs", tiles, "bottomleft").dump(1) + "\n");

    // Sprites: tiles of tile layers and pictures placed as they are.
    std::vector<std::string> sprites;
    for (auto& e : fs::recursive_directory_iterator(root / "sprites"))
        if (e.is_regular_file() && (e.path().extension() == ".svg" || e.path().extension() == ".png"))
            sprites.push_back(e.path().lexically_relative(root).generic_string());
    std::sort(sprites.begin(), sprites.end());
    ojson spriteTiles = ojson::array();
    for (const std::string& path : sprites) {
        auto s = Sprite::load(path);
        // A sprite that does not load is left out without counting as a failure, and takes no new
        // id.
        if (!s) continue;
        // The key must match the "image" text written below exactly, since knownIds reads that
        // text back on the next run.
        int id = idFor(spriteIds, nextSprite, "../" + path);
        char pivot[64];
        std::snprintf(pivot, sizeof pivot, "%.6g %.6g", s->pivot().x, s->pivot().y);
        spriteTiles.push_back({{"id", id},
                               {"image", "../" + path},
                               {"imageheight", int(std::lround(s->pixelSize().y))},
                               {"imagewidth", int(std::lround(s->pixelSize().x))},
                               {"properties", ojson::array({{{"name", "pivot"}, {"type", "string"}, {"value", pivot}},
                                                            {{"name", "ppu"}, {"type", "float"}, {"value", s->pixelsPerUnit()}}})}});
    }
    byId(spriteTiles);
    writeText(out / "sprites.tsj", tileset("sprites", spriteTiles, "bottomleft").dump(1) + "\n");

    // The project: custom types from the reflection, and F5 plays the map being edited.
    Types types;
    std::vector<const TypeInfo*> all = Registry::all();
    // Type ids are handed out in order of definition, so sorting by name keeps the project file
    // the same from run to run.
    std::sort(all.begin(), all.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
    for (const TypeInfo* t : all) types.component(*t);
    ojson project = {{"automappingRulesFile", ""},
                     // Maps live in assets/Resources/Levels: three folders up is the checkout, whose
                     // tools/play.sh builds the game and starts it with these arguments.
                     {"commands", ojson::array({{{"arguments", "--level %mapfile"},
                                                 {"command", "%mappath/../../../tools/play.sh"},
                                                 {"enabled", true},
                                                 {"name", "Play this map"},
                                                 {"saveBeforeExecute", true},
                                                 {"shortcut", "F5"},
                                                 {"showOutput", true},
                                                 {"workingDirectory", "%mappath"}}})},
                     {"extensionsPath", "extensions"},
                     {"folders", ojson::array({"Resources/Levels", "tiled"})},
                     {"objectTypesFile", ""},
                     {"propertyTypes", types.list}};
    // Written beside the folders it lists, since their paths are relative to the project file.
    writeText(root / "canopy.tiled-project", project.dump(1) + "\n");
    // Each prefab adds at most one failure, so the subtraction cannot go below zero.
    std::printf("tiledgen: %zu templates, %zu sprites, %zu property types\n", prefabs.size() - size_t(failures),
                spriteTiles.size(), types.list.size());
    return failures ? 1 : 0;
}
