// Tiled JSON maps into the scene format. The map is turned into the same document a scene file
// parses to, with a locator that names every part the way the level maker sees it in the editor
// (layer path, object id and name, property), so that the scene reader's own checks (fields,
// types, references, prefabs) report in the map's terms.

#include "platform/tiled/TiledMap.h"

#include "platform/core/AssetFile.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/net/Json.h"
#include "platform/reflect/Reflect.h"
#include "platform/reflect/SceneIOParsed.h"
#include "platform/reflect/ValueKinds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <unordered_map>

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A tile number in the map carries its flips in the top four bits. 0x80000005 is tile 5 mirrored
// left to right: with gidMask it gives 5, with flipH something other than zero. Mask a number
// before comparing it with a tileset's range.
constexpr uint32_t flipH = 0x80000000u, flipV = 0x40000000u, flipD = 0x20000000u, flipHex = 0x10000000u;
constexpr uint32_t gidMask = ~(flipH | flipV | flipD | flipHex);
constexpr size_t maxMapBytes = 64u << 20;
constexpr int maxLayerDepth = 32;
constexpr long long maxCells = 4'000'000;  // a 2000 x 2000 map

// Names come from the map and may hold quotes, line breaks or broken UTF-8. Writing them as JSON
// strings keeps a message on one line, and the replace handler keeps dump from throwing on bad
// bytes.
std::string quoted(const std::string& s) { return json(s).dump(-1, ' ', false, json::error_handler_t::replace); }

// Reads a whole file into out, which counts only when true is returned. The reason in why does not
// name the file, because the callers put their own name for it in front.
bool readJson(const fs::path& path, json& out, std::string& why) {
    std::string text, error;
    if (!AssetFile::read(path.string(), text, error, maxMapBytes)) {
        // The reader names the file itself; keep what follows its name.
        size_t colon = error.find(": ");
        why = colon == std::string::npos ? error : error.substr(colon + 2);
        return false;
    }
    // Nesting is measured on the raw text, so a document that is too deep is refused before a json
    // value is built from it.
    if (std::string deep = jsonDepthError(text); !deep.empty()) {
        why = deep;
        return false;
    }
    try {
        out = json::parse(text);
    } catch (const json::exception& e) {
        why = e.what();
        return false;
    }
    if (!out.is_object()) {
        why = "the top level is not a JSON object";
        return false;
    }
    return true;
}

// A member of the wrong type counts as missing: "5" in quotes gives the fallback, not 5. Where
// that would hide a mistake, the caller has to check the type first, as readObject does.
double num(const json& o, const char* key, double fallback = 0) {
    auto it = o.find(key);
    return it != o.end() && it->is_number() ? it->get<double>() : fallback;
}
/// A member without copying it; null when missing (and a null iterates as empty).
const json& member(const json& o, const char* key) {
    // The result is a reference, so the null has to outlive the call. Otherwise the reference
    // points into o and is good only as long as o is.
    static const json none;
    if (!o.is_object()) return none;
    auto it = o.find(key);
    return it == o.end() ? none : *it;
}
// Empty stands for missing, for a value that is not a string and for a string that is really
// empty; callers cannot tell these apart.
std::string str(const json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

/// A tile of a tileset, as the game needs it.
struct Tile {
    std::string image;        // asset path of its picture, empty if none
    double width = 0, height = 0;  // picture pixels
    double ppu = 100;         // picture pixels per world unit
    double pivotX = 0, pivotY = 0;  // the object's origin, fractions of the picture from its bottom left
    bool hasPivot = false;
    std::string prefab;       // a prefab's picture: the prefab it stands for
};

struct Tileset {
    // Keyed by the tile's number within its set, not by the map-wide number. A collection may have
    // gaps, hence a map and not a vector.
    std::unordered_map<int, Tile> tiles;
    double alignX = 0, alignY = 0;  // where a tile object's x, y sits on its picture (from bottom left)
    bool ok = false;
};

// Each name is looked up once for x and once for y, and what matches neither list keeps 0.
// "topright" gives (1, 1), "top" gives (0.5, 1), and a name not listed here ends at the bottom
// left.
void alignmentOf(const std::string& a, double& x, double& y) {
    x = 0, y = 0;  // "unspecified" and "bottomleft" on an orthogonal map
    if (a == "top" || a == "center" || a == "bottom") x = 0.5;
    if (a == "topright" || a == "right" || a == "bottomright") x = 1;
    if (a == "left" || a == "center" || a == "right") y = 0.5;
    if (a == "topleft" || a == "top" || a == "topright") y = 1;
}

/// Tilesets and templates read once for all maps while their files stay the same (every level
/// uses the same two tilesets and dozens of the same templates).
template <class T>
class FileCache {
public:
    // Time and size are filled in on a miss too, and the caller hands them to keep after reading.
    // The stamp is therefore older than the read: a file changed in between no longer matches it
    // and is read again next time.
    std::shared_ptr<T> find(const std::string& path, fs::file_time_type& time, uintmax_t& size) {
        std::error_code ec;
        time = fs::last_write_time(path, ec);
        size = ec ? 0 : fs::file_size(path, ec);
        if (ec) return nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = entries_.find(path);
        if (it == entries_.end() || it->second.time != time || it->second.size != size) return nullptr;
        return it->second.value;
    }
    // Replaces an older entry for the path. A reader still working with the old value keeps it
    // alive through its own shared_ptr.
    void keep(const std::string& path, fs::file_time_type time, uintmax_t size, std::shared_ptr<T> value) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_[path] = {time, size, std::move(value)};
    }

private:
    struct Entry {
        fs::file_time_type time;
        uintmax_t size = 0;
        std::shared_ptr<T> value;
    };
    // Guards the table, not the values in it. Once kept, a value is shared between readers without
    // a lock, so it must be filled completely before keep and not changed afterwards.
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

/// The scene document a map becomes, and how to name its parts.
struct Locations {
    std::map<std::string, std::string> objects;     // JSON pointer of an object -> its place in the map
    std::map<std::string, std::string> properties;  // JSON pointer of a field -> the property that set it
    std::string file;

    // Cuts the pointer back one step at a time. The first property met on the way is remembered,
    // and the first object met ends the walk. From /objects/0/children/2/components/0/fields/size
    // it may find the property at once and the object three cuts of the path later, at
    // /objects/0/children/2. With no object on the way the file's name stands alone.
    std::string describe(const std::string& pointer) const {
        std::string where = file, property;
        for (std::string p = pointer;; ) {
            if (property.empty())
                if (auto it = properties.find(p); it != properties.end()) property = it->second;
            if (auto it = objects.find(p); it != objects.end()) {
                where = it->second;
                break;
            }
            size_t slash = p.find_last_of('/');
            if (slash == std::string::npos || p.empty()) break;
            p.resize(slash);
        }
        return property.empty() ? where : cat(where, ", property ", quoted(property));
    }
};

// Reads one map, so make a new one for each. Nodes carry helper keys while they are built: __loc
// (place in the map), __id (the editor's object number), __props (which property set a field) and
// __ref (a reference by number). finish turns them into locations and paths and removes them, so
// the document must not leave run before it.
class MapReader {
public:
    MapReader(const fs::path& file, std::string messageName) : file_(file), name_(std::move(messageName)) {
        loc_ = std::make_shared<Locations>();
        loc_->file = name_;
        // Made canonical because paths are later compared with it as text. Without an engine it
        // stays empty: messages then show full paths, and assetPath refuses each picture.
        if (Engine::exists()) assetDir_ = fs::weakly_canonical(Engine::current().assetDir());
    }

    // A null result with error set means that nothing can be made of the map. Smaller faults, such
    // as an unknown template or a bad property, are logged where they are met and cost only the
    // part concerned. When text is given it replaces the file's contents, while file_ still tells
    // where relative paths start.
    std::shared_ptr<SceneIO::Parsed> run(std::string& error, const std::string* text = nullptr) {
        json map;
        std::string why;
        bool read = false;
        if (text) {
            try {
                map = json::parse(*text);
                read = map.is_object();
                why = read ? "" : "the top level is not a JSON object";
            } catch (const json::exception& e) {
                why = e.what();
            }
        } else {
            read = readJson(file_, map, why);
        }
        if (!read) {
            error = cat(name_, ": ", why);
            return nullptr;
        }
        if (str(map, "orientation") != "orthogonal") {
            error = cat(name_, ": only orthogonal maps are read (this one is ", quoted(str(map, "orientation")), ")");
            return nullptr;
        }
        if (map.value("infinite", false)) {
            error = cat(name_, ": infinite maps are not read; untick \"Infinite\" in the map properties");
            return nullptr;
        }
        // Pixels are divided by tile_ wherever they become world units, so it must be above zero.
        // One value serves both axes, hence the demand for square tiles.
        tile_ = num(map, "tilewidth");
        if (tile_ <= 0 || num(map, "tileheight") != tile_) {
            error = cat(name_, ": tiles must be square (tilewidth = tileheight > 0)");
            return nullptr;
        }
        columns_ = int(num(map, "width"));
        rows_ = int(num(map, "height"));
        // The product is taken in long long because it can pass the range of int: 100000 x 100000
        // is 10,000,000,000.
        if (columns_ <= 0 || rows_ <= 0 || (long long)columns_ * rows_ > maxCells) {
            error = cat(name_, ": the map's width and height must be positive and at most ", maxCells, " tiles in all");
            return nullptr;
        }
        // Tilesets come before layers, because objects and cells are looked up in them as they are
        // read.
        readTilesets(map, file_.parent_path(), mapTilesets_);

        json root = json::object();
        root["name"] = file_.stem().string();
        const std::string rootLoc = cat(name_, ": the map");
        json mapProps = map.value("properties", json::array());
        // The origin must be known before readLayers runs, since object positions, the tile
        // layers' corners and the merged colliders have it added as they are made.
        for (const json& p : mapProps) {
            if (!p.is_object()) continue;
            std::string n = str(p, "name");
            if (n == "originX") originX_ = num(p, "value");
            if (n == "originY") originY_ = num(p, "value");
            if (n == "name" && member(p, "value").is_string()) root["name"] = p["value"];
        }
        root["__loc"] = rootLoc;
        applyProperties(mapProps, root, rootLoc, {"originX", "originY", "name"});
        json children = json::array();
        readLayers(member(map, "layers"), children, "", 0);
        if (!children.empty()) root["children"] = std::move(children);
        // The map is still returned; a missing start is only reported. The count is made in
        // readObject, after a template has had its chance to supply the name.
        if (starts_ == 0)
            Log::error(cat(name_, ": no hero start: add a point object named \"PlayerStart\" where the hero begins"));

        auto parsed = std::make_shared<SceneIO::Parsed>();
        parsed->source = name_;
        parsed->doc = json::object();
        parsed->doc["objects"] = json::array({std::move(root)});
        // Fills the location tables and removes the helper keys, so it has to come before the
        // document and its locator are handed out.
        finish(parsed->doc["objects"]);
        // The locator outlives this reader, so it holds the table through its own shared_ptr and
        // not through this.
        std::shared_ptr<Locations> loc = loc_;
        parsed->where = [loc](const std::string& pointer) { return loc->describe(pointer); };
        return parsed;
    }

private:
    struct SetTileset {
        // The map-wide number of the set's tile 0: with firstGid 101, number 105 is the set's tile
        // 4.
        int firstGid;
        std::shared_ptr<Tileset> set;
    };

    // ---- tilesets and templates ------------------------------------------------------

    void readTilesets(const json& owner, const fs::path& dir, std::vector<SetTileset>& out) {
        auto list = owner.find("tilesets");
        if (list == owner.end() || !list->is_array()) return;
        for (const json& ts : *list) {
            if (!ts.is_object()) continue;
            int first = int(num(ts, "firstgid", 1));
            if (ts.contains("source")) {
                // The canonical path is the key for both caches, so two maps that reach one
                // tileset by different relative paths share its entry.
                fs::path path = fs::weakly_canonical(dir / str(ts, "source"));
                out.push_back({first, tilesetFile(path)});
            } else {
                out.push_back({first, readTileset(ts, dir, name_)});
            }
        }
        // tileOf and tilesetOf take the last set that starts at or below a number, which is right
        // only in ascending order.
        std::sort(out.begin(), out.end(), [](const SetTileset& a, const SetTileset& b) { return a.firstGid < b.firstGid; });
    }

    // One cache for the whole process, whereas tilesets_ belongs to a single map.
    static FileCache<Tileset>& tilesetCache() {
        static FileCache<Tileset> cache;
        return cache;
    }

    std::shared_ptr<Tileset> tilesetFile(const fs::path& path) {
        // The map's own table is asked first, so a file is looked at on disk once per map however
        // often it is named.
        if (auto it = tilesets_.find(path.string()); it != tilesets_.end()) return it->second;
        fs::file_time_type time;
        uintmax_t size = 0;
        std::shared_ptr<Tileset> set = tilesetCache().find(path.string(), time, size);
        if (!set) {
            json ts;
            std::string why;
            if (!readJson(path, ts, why)) {
                Log::error(cat(name_, ": tileset ", messageName(path), ": ", why));
                // An empty set stands in for a tileset that could not be read. It goes into
                // tilesets_, so the error appears once per map, but not into the shared cache, so
                // the next map tries the file again.
                set = std::make_shared<Tileset>();
            } else {
                set = readTileset(ts, path.parent_path(), messageName(path));
                tilesetCache().keep(path.string(), time, size, set);
            }
        }
        tilesets_[path.string()] = set;
        return set;
    }

    // dir is the folder that picture paths start from: the tileset file's own, or the map's for a
    // tileset embedded in it. where opens each message.
    std::shared_ptr<Tileset> readTileset(const json& ts, const fs::path& dir, const std::string& where) {
        auto set = std::make_shared<Tileset>();
        set->ok = true;
        alignmentOf(str(ts, "objectalignment"), set->alignX, set->alignY);
        if (ts.contains("image")) {
            // The set is returned without tiles, so whatever uses its numbers is reported again at
            // the place where it is used.
            Log::error(cat(where, ": a tileset of one picture cut into tiles is not read; use a collection of images"));
            return set;
        }
        for (const json& t : member(ts, "tiles")) {
            if (!t.is_object()) continue;
            Tile tile;
            if (t.contains("image")) tile.image = assetPath(dir / str(t, "image"), cat(where, ": tile ", num(t, "id")));
            tile.width = num(t, "imagewidth");
            tile.height = num(t, "imageheight");
            for (const json& p : t.value("properties", json::array())) {
                std::string n = str(p, "name");
                const json& v = member(p, "value");
                if (n == "prefab" && v.is_string()) tile.prefab = v.get<std::string>();
                // ppu divides the picture's size later, so zero and negative values leave the
                // default of 100. A picture 200 pixels wide at ppu 100 is 2 units wide.
                if (n == "ppu" && v.is_number() && v.get<double>() > 0) tile.ppu = v.get<double>();
                if (n == "pivot" && v.is_string()) {
                    // Expects two numbers separated by blanks, such as "0.5 0". When fewer are
                    // read, hasPivot stays false and readObject uses the centre, whatever was
                    // written to pivotX.
                    if (std::sscanf(v.get<std::string>().c_str(), "%lf %lf", &tile.pivotX, &tile.pivotY) == 2)
                        tile.hasPivot = true;
                }
            }
            set->tiles[int(num(t, "id"))] = tile;
        }
        return set;
    }

    // Strips the flips, picks the set and looks up the number within it. With sets starting at 1
    // and 101, number 105 falls in the second as tile 4. Null means that the number lies below the
    // first set or that its set has no such tile; sets must be sorted by firstGid.
    const Tile* tileOf(uint32_t gid, const std::vector<SetTileset>& sets) const {
        uint32_t id = gid & gidMask;
        const SetTileset* found = nullptr;
        for (const SetTileset& s : sets)
            if (uint32_t(s.firstGid) <= id) found = &s;
        if (!found || !found->set) return nullptr;
        auto it = found->set->tiles.find(int(id - uint32_t(found->firstGid)));
        return it == found->set->tiles.end() ? nullptr : &it->second;
    }
    // Chooses as tileOf does, but gives the set itself, which holds the alignment an object needs.
    const Tileset* tilesetOf(uint32_t gid, const std::vector<SetTileset>& sets) const {
        uint32_t id = gid & gidMask;
        const Tileset* found = nullptr;
        for (const SetTileset& s : sets)
            if (uint32_t(s.firstGid) <= id) found = s.set.get();
        return found;
    }

    struct Template {
        bool ok = false;
        json object;
        // The template's own tileset with its own numbering. A tile number from the template's
        // object must be looked up here and not in the map's list.
        std::vector<SetTileset> sets;
    };

    static FileCache<Template>& templateCache() {
        static FileCache<Template> cache;
        return cache;
    }

    // The reference stays good for the reader's lifetime, because templates_ holds the value. A
    // template that cannot be read is remembered with ok false, so it is not tried again for this
    // map; it does not enter the shared cache.
    const Template& templateFile(const fs::path& path) {
        auto it = templates_.find(path.string());
        if (it != templates_.end()) return *it->second;
        fs::file_time_type time;
        uintmax_t size = 0;
        std::shared_ptr<Template> t = templateCache().find(path.string(), time, size);
        if (!t) {
            t = std::make_shared<Template>();
            json doc;
            std::string why;
            if (readJson(path, doc, why) && doc.contains("object") && doc["object"].is_object()) {
                t->ok = true;
                t->object = doc["object"];
                if (doc.contains("tileset")) {
                    // A template names a single tileset outside a list, so it is wrapped in the
                    // shape that readTilesets takes.
                    json holder = {{"tilesets", json::array({doc["tileset"]})}};
                    readTilesets(holder, path.parent_path(), t->sets);
                }
                templateCache().keep(path.string(), time, size, t);
            }
        }
        return *(templates_[path.string()] = t);
    }

    /// A path the map names, made absolute once per map.
    fs::path resolved(const fs::path& dir, const std::string& relative) {
        // The line break keeps the two parts apart: without it "a" + "bc" and "ab" + "c" would
        // share a key. The result is remembered because making a path canonical asks the
        // filesystem.
        std::string key = dir.string() + '\n' + relative;
        auto it = resolved_.find(key);
        if (it != resolved_.end()) return it->second;
        return resolved_[key] = fs::weakly_canonical(dir / relative);
    }

    std::string messageName(const fs::path& p) const {
        if (!assetDir_.empty()) {
            // This compares text only, so p has to be canonical already. A result that begins with
            // ".." lies outside the assets folder and is shown in full.
            auto rel = p.lexically_relative(assetDir_);
            if (!rel.empty() && rel.native().rfind("..", 0) != 0) return rel.string();
        }
        return p.string();
    }

    /// A file the map names, as a path under assets/; empty with an error line when outside.
    std::string assetPath(const fs::path& file, const std::string& where) {
        // Links and ".." are resolved before the comparison, so a path that leaves the folder and
        // one that merely looks as if it did are told apart.
        fs::path p = fs::weakly_canonical(file);
        if (!assetDir_.empty()) {
            auto rel = p.lexically_relative(assetDir_);
            // The generic form has forward slashes on every platform, so the stored path does not
            // depend on where the map is read.
            if (!rel.empty() && rel.native().rfind("..", 0) != 0) return rel.generic_string();
        }
        Log::error(cat(where, ": picture ", quoted(p.string()), " is outside the game's assets folder; not used"));
        return {};
    }

    // ---- layers --------------------------------------------------------------------------

    std::string layerLoc(const std::string& path) const { return cat(name_, ": layer ", quoted(path)); }

    // Appends one node per group and tile layer, in file order, and calls itself for groups. An
    // object layer gets no node of its own: its objects go straight into children. parentPath
    // collects the names for messages, as in "Ground/Trees", and depth bounds the recursion.
    void readLayers(const json& layers, json& children, const std::string& parentPath, int depth) {
        if (!layers.is_array()) return;
        if (depth > maxLayerDepth) {
            Log::error(cat(layerLoc(parentPath), ": group layers nested more than ", maxLayerDepth, " deep; skipped"));
            return;
        }
        for (const json& layer : layers) {
            if (!layer.is_object()) continue;
            std::string lname = str(layer, "name");
            std::string path = parentPath.empty() ? lname : parentPath + "/" + lname;
            std::string type = str(layer, "type");
            double ox = num(layer, "offsetx"), oy = num(layer, "offsety");
            if (type == "group") {
                json g = json::object();
                g["name"] = lname;
                g["__loc"] = layerLoc(path);
                // Offsets are pixels with y down. With tiles of 64, an offset of (64, 32) puts the
                // group at (1, -0.5), and its children move with it through the parent.
                setPosition(g, ox / tile_, -oy / tile_);
                applyProperties(layer.value("properties", json::array()), g, layerLoc(path), {});
                json sub = json::array();
                readLayers(member(layer, "layers"), sub, path, depth + 1);
                if (!sub.empty()) g["children"] = std::move(sub);
                children.push_back(std::move(g));
            } else if (type == "objectgroup") {
                // The editor tints a layer's pictures; the game tints the plain pictures placed on it the same.
                std::string tint = str(layer, "tintcolor");
                double opacity = num(layer, "opacity", 1);
                // Empty means that there is nothing to tint. Opacity alone needs a colour to act
                // on, so white stands in: no tint with opacity 0.5 becomes "#ffffffff" and is
                // halved in alpha by tintSprite.
                layerTint_ = tint.empty() && opacity >= 1 ? std::string() : (tint.empty() ? std::string("#ffffffff") : tint);
                layerOpacity_ = opacity;
                for (const json& o : member(layer, "objects"))
                    if (o.is_object()) readObject(o, children, path, ox, oy);
                // readObject sees the tint through this member, so it must not outlast the layer.
                layerTint_.clear();
            } else if (type == "tilelayer") {
                readTileLayer(layer, children, path);
            } else {
                Log::error(cat(layerLoc(path), ": ", type.empty() ? std::string("a layer without a type") : type + " layers",
                               " are not read; skipped"));
            }
        }
    }

    static void setPosition(json& o, double x, double y, double z = 0) {
        // An object at zero gets no position key, and the third number is written only when it
        // matters.
        if (x == 0 && y == 0 && z == 0) return;
        o["position"] = z == 0 ? json::array({x, y}) : json::array({x, y, z});
    }

    /// Map pixels (y down) to world units (y up) for a point of a layer.
    double unitsX(double px) const { return originX_ + px / tile_; }
    // originY_ is the height of the map's bottom edge. With 20 rows of 64 pixels and origin 0, py
    // = 64 gives (1280 - 64) / 64 = 19, one unit below the top.
    double unitsY(double py) const { return originY_ + (rows_ * tile_ - py) / tile_; }

    // ---- objects -------------------------------------------------------------------------

    void readObject(const json& placed, json& children, const std::string& layerPath, double layerOx, double layerOy) {
        // The order below matters. The template is merged first, then shape and tile give
        // position, scale and default components, then properties change those, and only then are
        // the collider and tint corrections made and the transform written.
        int id = int(num(placed, "id"));
        std::string oname = str(placed, "name");
        std::string loc = cat(layerLoc(layerPath), ", object ", id, " ", quoted(oname));

        // A template instance: the template's object, with what the map changes on top.
        json o = placed;
        const std::vector<SetTileset>* sets = &mapTilesets_;
        if (placed.contains("template")) {
            fs::path tpath = resolved(file_.parent_path(), str(placed, "template"));
            const Template& t = templateFile(tpath);
            if (!t.ok) {
                Log::error(cat(loc, ": unknown template ", quoted(str(placed, "template")), "; object skipped"));
                return;
            }
            // Starts from the template and lays the instance's own members over it, so a position
            // or size given in the map wins. Properties are left out here because replacing the
            // whole list would lose those that the map does not change.
            o = t.object;
            for (auto it = placed.begin(); it != placed.end(); ++it)
                if (it.key() != "properties") o[it.key()] = it.value();
            // Properties merge by name; the map's win.
            json props = t.object.value("properties", json::array());
            for (const json& p : placed.value("properties", json::array())) {
                auto same = std::find_if(props.begin(), props.end(), [&](const json& q) { return str(q, "name") == str(p, "name"); });
                if (same != props.end())
                    *same = p;
                else
                    props.push_back(p);
            }
            o["properties"] = props;
            // A number written in the map counts through the map's tilesets, one inherited from
            // the template through the template's.
            if (!placed.contains("gid")) sets = &t.sets;
            // An instance without a name member takes its template's name. loc was built earlier,
            // so messages still show the name as the map has it.
            if (oname.empty()) oname = str(o, "name");
        }

        // num would quietly read such a value as 0 and put the object in the wrong place, so the
        // object is refused instead.
        for (const char* key : {"x", "y", "width", "height", "rotation", "gid"})
            if (o.contains(key) && !o[key].is_number()) {
                Log::error(cat(loc, ": its ", key, " is not a number (", o[key].dump(), "); object skipped"));
                return;
            }
        json g = json::object();
        if (!oname.empty()) g["name"] = oname;
        g["__loc"] = loc;
        // collect needs the number to give references by id a path to point to.
        g["__id"] = id;
        json props = o.value("properties", json::array());
        std::string prefab;
        for (const json& p : props)
            if (str(p, "name") == "prefab" && member(p, "value").is_string()) prefab = p["value"].get<std::string>();

        // The layer has no node to carry its offset, so it is added to each object, still in
        // pixels.
        double x = num(o, "x") + layerOx, y = num(o, "y") + layerOy;
        double w = num(o, "width"), h = num(o, "height");
        double rot = -num(o, "rotation");  // the editor turns clockwise, the game counterclockwise
        double rad = rot * M_PI / 180;
        // Turns an offset from the object's anchor by its rotation. A quarter turn clockwise in
        // the editor is rot = -90, which takes (1, 0) to (0, -1).
        auto turn = [&](double dx, double dy, double& outX, double& outY) {
            outX = dx * std::cos(rad) - dy * std::sin(rad);
            outY = dx * std::sin(rad) + dy * std::cos(rad);
        };
        double px = unitsX(x), py = unitsY(y);
        double sx = 1, sy = 1;
        bool haveScale = false;

        if (o.contains("gid")) {
            // With flipH set the number is above the range of int. A double holds it exactly, and
            // the unsigned type keeps its top bits.
            uint32_t gid = uint32_t(num(o, "gid"));
            const Tile* tile = tileOf(gid, *sets);
            const Tileset* ts = tilesetOf(gid, *sets);
            if (!tile || !ts) {
                Log::error(cat(loc, ": its tile (gid ", gid & gidMask, ") is in no tileset of the map; object skipped"));
                return;
            }
            // A prefab named on the object itself goes before the one its tile stands for.
            if (prefab.empty()) prefab = tile->prefab;
            double tw = tile->width / tile->ppu, th = tile->height / tile->ppu;  // picture in world units
            double ww = w / tile_, wh = h / tile_;                              // object in world units
            if (tw > 0 && th > 0) {
                // The object's size against the picture's natural size. A 200 pixel picture at ppu
                // 100 is 2 units; drawn 256 pixels wide on tiles of 64 it is 4 units, so sx = 2.
                // When the tile has no known size the scale stays 1.
                sx = ww / tw, sy = wh / th;
                haveScale = std::abs(sx - 1) > 1e-6 || std::abs(sy - 1) > 1e-6;
            }
            bool fh = gid & flipH, fv = gid & flipV;
            double pvx = tile->hasPivot ? tile->pivotX : 0.5, pvy = tile->hasPivot ? tile->pivotY : 0.5;
            // A flip is a negative scale, which mirrors about the pivot. To keep the picture in
            // the same rectangle the pivot moves to the other side: 0.25 from the left becomes
            // 0.75.
            if (fh) pvx = 1 - pvx, sx = -sx, haveScale = true;
            if (fv) pvy = 1 - pvy, sy = -sy, haveScale = true;
            // From the anchor (x, y) to the origin: the picture's bottom left, then its pivot.
            double dx = (pvx - ts->alignX) * ww, dy = (pvy - ts->alignY) * wh, rx, ry;
            // The rotation is about the anchor and not about the picture's pivot, so the way
            // between them has to be turned too.
            turn(dx, dy, rx, ry);
            px += rx, py += ry;
            // A prefab brings its own look, so only a plain picture is given a renderer here.
            if (prefab.empty()) {
                if (tile->image.empty()) {
                    Log::error(cat(loc, ": its tile has no picture; object skipped"));
                    return;
                }
                json& sr = component(g, "SpriteRenderer");
                sr["fields"]["sprite"] = tile->image;
            }
        } else if (o.value("point", false)) {
            // the position as it is
        } else if (o.value("ellipse", false) || o.contains("polygon") || o.contains("polyline") || o.contains("text")) {
            Log::error(cat(loc, ": ellipses, polygons, lines and texts are not read; use a point, a rectangle or a template; object skipped"));
            return;
        } else {
            // A rectangle is a box collider: its centre, less the collider's offset, is the position.
            double cx, cy;
            // A rectangle is anchored at its top left corner, so its centre is half a width right
            // and half a height down: 128 x 64 pixels on tiles of 64 give (1, -0.5), then turned.
            turn(w / tile_ / 2, -h / tile_ / 2, cx, cy);
            px += cx, py += cy;
            json& box = component(g, "BoxCollider");
            box["fields"]["size"] = json::array({w / tile_, h / tile_});
            // Marks the size as derived. setField overwrites the mark when a property sets the
            // size, and the correction further down looks for it; describe would also show this
            // text as the property's name.
            box["__props"]["size"] = "(the rectangle's size)";
        }
        if (!prefab.empty()) g["prefab"] = prefab;
        // Either key may name the component; type is taken first.
        std::string type = str(o, "type").empty() ? str(o, "class") : str(o, "type");
        if (!type.empty()) {
            const TypeInfo* info = Registry::byName(type);
            if (!info || !info->create)
                Log::error(cat(loc, ": unknown type ", quoted(type), " (the object's Type names a component); ignored"));
            else
                component(g, type);
        }

        double z = 0;
        // Runs after the default components exist, so that properties change those and do not
        // start new ones. Scale properties multiply what the tile's size and flips have already
        // put into sx and sy.
        applyProperties(props, g, loc, {"prefab"}, &z, &sx, &sy, &haveScale);
        bool rectangle = !o.contains("gid") && !o.value("point", false);
        if (rectangle && g.contains("components"))
            for (json& c : g["components"])
                if (str(c, "type") == "BoxCollider") {
                    // The rectangle shows the collider: move the object back by the offset, and
                    // undo the object's scale in the collider's own size.
                    const json& off = c["fields"].value("offset", json());
                    // The collider's centre is the position plus its offset, scaled and turned
                    // with the object. With offset (0, 0.5), scale 1 and no rotation the object
                    // moves down by 0.5, which leaves the collider exactly on the drawn rectangle.
                    if (off.is_array() && off.size() >= 2 && off[0].is_number() && off[1].is_number()) {
                        double rx, ry;
                        turn(off[0].get<double>() * sx, off[1].get<double>() * sy, rx, ry);
                        px -= rx, py -= ry;
                    }
                    // A size set by a property is meant as written, so only the derived one is
                    // adjusted. A rectangle 2 units wide on an object scaled by 2 gets size 1,
                    // which the scale makes 2 again.
                    bool sizeFromRectangle = c["__props"].value("size", "") == "(the rectangle's size)";
                    if (sizeFromRectangle && haveScale && std::abs(sx) > 1e-9 && std::abs(sy) > 1e-9)
                        c["fields"]["size"] = json::array({w / tile_ / std::abs(sx), h / tile_ / std::abs(sy)});
                    break;
                }
        // Comes after the properties because the tint multiplies a colour they may have set.
        // Prefabs are left as they are.
        if (!layerTint_.empty() && prefab.empty() && o.contains("gid")) tintSprite(component(g, "SpriteRenderer"));
        setPosition(g, clean(px), clean(py), z);
        // A rotation of zero writes nothing, so a rotation set by a property stays; any other
        // value replaces it here.
        if (rot != 0) g["rotation"] = clean(rot);
        if (haveScale) {
            // sx and sy are relative to the picture as the prefab shows it, so the prefab's own
            // root scale is multiplied in: 1.5 on a prefab scaled by 2 is written as 3.
            double bx = 1, by = 1;
            if (!prefab.empty() && Engine::exists())
                if (GameObject* t = Resources::load(prefab)) bx = t->transform().localScale.x, by = t->transform().localScale.y;
            g["scale"] = json::array({clean(sx * bx), clean(sy * by)});
        }
        if (oname == "PlayerStart") ++starts_;
        children.push_back(std::move(g));
    }

    /// Rounds away the float noise of pixel arithmetic (1e-9 of a unit).
    static double clean(double v) {
        // Rounds to six places and takes the result only when it is nearly the same: 2.9999999999
        // becomes 3, while 0.3333333 is 3e-7 away from its rounding and is kept.
        double r = std::round(v * 1e6) / 1e6;
        return std::abs(r - v) < 1e-9 ? r : v;
    }

    // Finds the first component of the type or appends an empty one, so defaults, the object's
    // type and its properties meet in one entry. The reference points into the list and may dangle
    // once another component is added.
    static json& component(json& object, const std::string& type) {
        json& list = object["components"];
        if (!list.is_array()) list = json::array();
        for (json& c : list)
            if (str(c, "type") == type) return c;
        list.push_back({{"type", type}, {"fields", json::object()}});
        return list.back();
    }

    // ---- tile layers ---------------------------------------------------------------------

    void readTileLayer(const json& layer, json& children, const std::string& path) {
        std::string loc = layerLoc(path);
        int lw = int(num(layer, "width")), lh = int(num(layer, "height"));
        std::vector<uint32_t> gids;
        const json& data = member(layer, "data");
        // Looked at before data, so that such a layer gets its own message and not the one about
        // sizes.
        if (layer.contains("chunks")) {
            Log::error(cat(loc, ": chunked tile data (an infinite map) is not read; skipped"));
            return;
        }
        if (data.is_array()) {
            gids.reserve(data.size());
            // An entry that is not an unsigned number becomes an empty cell and is not dropped,
            // because dropping it would shift the cells after it.
            for (const json& v : data) gids.push_back(v.is_number_unsigned() ? v.get<uint32_t>() : 0);
        } else if (data.is_string() && str(layer, "encoding") == "base64") {
            if (!str(layer, "compression").empty()) {
                Log::error(cat(loc, ": compressed tile data is not read; set the map's tile layer format to CSV or "
                                    "uncompressed Base64; skipped"));
                return;
            }
            gids = base64Gids(data.get<std::string>());
        }
        // The code below divides by lw and indexes cells by row and column, so the count must
        // match exactly. Data in a form not handled above leaves gids empty and ends here as well.
        if (lw <= 0 || lh <= 0 || (long long)lw * lh > maxCells || gids.size() != size_t(lw) * size_t(lh)) {
            Log::error(cat(loc, ": its tile data does not match its size ", lw, " x ", lh, "; skipped"));
            return;
        }
        json g = json::object();
        g["name"] = str(layer, "name");
        g["__loc"] = loc;
        double ox = num(layer, "offsetx"), oy = num(layer, "offsety");

        // Cells become indices into the layer's own list of pictures.
        std::vector<std::string> pictures;
        std::unordered_map<std::string, int> pictureIndex;
        // Zero is an empty cell and k means pictures[k - 1], the numbering that TileLayer::cells
        // uses.
        std::vector<int> cells(gids.size(), 0);
        bool anyFlip = false;
        for (size_t i = 0; i < gids.size(); ++i) {
            if ((gids[i] & gidMask) == 0) continue;
            // Keeps only the fact that some cell was flipped, so the layer is reported once and
            // not per tile.
            anyFlip |= (gids[i] & ~gidMask) != 0;
            const Tile* t = tileOf(gids[i], mapTilesets_);
            if (!t || t->image.empty()) {
                Log::error(cat(loc, ": the tile at column ", i % size_t(lw), ", row ", i / size_t(lw),
                               " (gid ", gids[i] & gidMask, ") has no picture in the map's tilesets; left empty"));
                continue;
            }
            // The new number is worked out before the picture is appended: the first picture gets
            // 1, the second 2. If the picture is known already, emplace changes nothing and
            // returns its earlier number, so two tiles with the same art share one entry.
            auto [it, added] = pictureIndex.emplace(t->image, int(pictures.size()) + 1);
            if (added) pictures.push_back(t->image);
            cells[i] = it->second;
        }
        if (anyFlip) Log::error(cat(loc, ": flipped or turned tiles are drawn unflipped"));

        // Cell (0, 0) is the top left; the layer object sits at the layer's offset.
        json& tl = component(g, "TileLayer");
        tl["fields"]["columns"] = lw;
        tl["fields"]["rows"] = lh;
        // The top edge is rows_ units above the origin, as in unitsY. A cell is one unit, which is
        // TileLayer's default cellSize.
        tl["fields"]["topLeft"] = json::array({originX_, originY_ + rows_});
        tl["fields"]["cells"] = cells;
        tl["fields"]["sprites"] = pictures;
        std::string tint = str(layer, "tintcolor");
        double opacity = num(layer, "opacity", 1);
        if (!tint.empty() || opacity < 1) {
            std::string c = tint.empty() ? "#ffffff" : tiledColor(tint);
            char alpha[3];
            // The tint's own alpha and the layer's opacity multiply. Tint "#80ff0000" becomes
            // "#ff000080" in the game's order; with opacity 0.5 its alpha is 0.5 x 128 = 64, so
            // the result is "#ff000040".
            int a = int(std::lround(std::clamp(opacity, 0.0, 1.0) * 255 * (c.size() == 9 ? std::stoi(c.substr(7), nullptr, 16) / 255.0 : 1)));
            std::snprintf(alpha, sizeof alpha, "%02x", a);
            tl["fields"]["color"] = c.substr(0, 7) + alpha;
        }
        bool solid = false;
        double z = 0, sx = 1, sy = 1;
        bool scaled = false;
        json props = layer.value("properties", json::array());
        // The solid flag is read here because it is no field of a component; applyProperties is
        // told to skip it.
        for (const json& p : props)
            if (str(p, "name") == "solid") {
                if (member(p, "value").is_boolean())
                    solid = p["value"].get<bool>();
                else
                    Log::error(cat(loc, ", property \"solid\": expected a bool"));
            }
        applyProperties(props, g, loc, {"solid"}, &z, &sx, &sy, &scaled);
        // sortingOrder and similar on a tile layer go to its renderer.
        if (solid) mergeColliders(cells, lw, lh, g);
        setPosition(g, clean(ox / tile_), clean(-oy / tile_), z);
        children.push_back(std::move(g));
    }

    // Each character adds 6 bits and a byte is taken off whenever 8 are there. Four bytes, lowest
    // first, make one number: 01 00 00 80 is 0x80000001, tile 1 mirrored. Bytes left over at the
    // end are dropped, and the caller's size check notices a short result.
    static std::vector<uint32_t> base64Gids(const std::string& text) {
        static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::vector<uint8_t> bytes;
        uint32_t acc = 0;
        int bits = 0;
        for (char c : text) {
            size_t v = chars.find(c);
            // Line breaks and the "=" padding are not in the alphabet and are passed over.
            if (v == std::string::npos) continue;
            // Old bits run off the top of acc. That is harmless, since the type is unsigned and
            // fewer than 8 unused bits are pending at this point.
            acc = (acc << 6) | uint32_t(v);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                bytes.push_back(uint8_t((acc >> bits) & 0xff));
            }
        }
        std::vector<uint32_t> out(bytes.size() / 4);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = uint32_t(bytes[i * 4]) | uint32_t(bytes[i * 4 + 1]) << 8 | uint32_t(bytes[i * 4 + 2]) << 16 |
                     uint32_t(bytes[i * 4 + 3]) << 24;
        return out;
    }

    /// Solid cells into few boxes: runs along each row, grown down over rows with the same run.
    void mergeColliders(const std::vector<int>& cells, int w, int h, json& g) {
        // Marks cells that already belong to a box, so that each solid cell ends up in exactly
        // one. A cell left empty for want of a picture is 0 and gets no collider.
        std::vector<char> used(cells.size(), 0);
        auto solidAt = [&](int c, int r) { return cells[size_t(r) * size_t(w) + size_t(c)] != 0 && !used[size_t(r) * size_t(w) + size_t(c)]; };
        // The list exists already, because the TileLayer component was added to g first. Boxes are
        // appended directly, as component would return the same one each time.
        json& list = g["components"];
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w;) {
                if (!solidAt(c, r)) {
                    ++c;
                    continue;
                }
                int c1 = c;
                while (c1 < w && solidAt(c1, r)) ++c1;
                int r1 = r + 1;
                for (;; ++r1) {
                    if (r1 >= h) break;
                    // The row below joins only when its run has the same two ends. With "##."
                    // above "###" the third cell continues the run, so the first box stops after
                    // one row and the second row gets a box of its own.
                    bool same = (c == 0 || !solidAt(c - 1, r1)) && (c1 == w || !solidAt(c1, r1));
                    for (int k = c; k < c1 && same; ++k) same = solidAt(k, r1);
                    if (!same) break;
                }
                for (int rr = r; rr < r1; ++rr)
                    for (int k = c; k < c1; ++k) used[size_t(rr) * size_t(w) + size_t(k)] = 1;
                // Sizes and offsets are in world units with y up. With 10 rows, origin 0, r = 2
                // and r1 = 4, top is 8 and bottom 6, so the box is 2 high and centred at y = 7.
                double left = originX_ + c, right = originX_ + c1;
                double top = originY_ + rows_ - r, bottom = originY_ + rows_ - r1;
                json box = {{"type", "BoxCollider"},
                            {"fields", {{"size", json::array({right - left, top - bottom})},
                                        {"offset", json::array({(left + right) / 2, (top + bottom) / 2})}}}};
                list.push_back(std::move(box));
                c = c1;
            }
        }
    }

    // ---- properties ----------------------------------------------------------------------

    /// "#rrggbb" or "#rrggbbaa" into 0..1 channels; false when it is neither.
    static bool parseColor(const std::string& s, double out[4]) {
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        // Checking each digit first means that stoi below cannot throw. out is written only after
        // the checks, so the caller's defaults survive a false return.
        for (size_t i = 1; i < s.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
        // Six digits leave the fourth channel at 1, fully opaque.
        for (int i = 0; i < 4; ++i) out[i] = 1;
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) out[i] = std::stoi(s.substr(1 + i * 2, 2), nullptr, 16) / 255.0;
        return true;
    }

    // Multiplies the layer's tint, the renderer's own colour and the layer's opacity channel by
    // channel. Tint "#80ffffff" on an untinted picture with opacity 0.5 gives "#ffffff40". A tint
    // that cannot be read changes nothing, and an own colour that cannot be read counts as white.
    void tintSprite(json& renderer) {
        double tint[4], own[4] = {1, 1, 1, 1};
        if (!parseColor(tiledColor(layerTint_), tint)) return;
        json& fields = renderer["fields"];
        if (fields.contains("color") && fields["color"].is_string()) parseColor(fields["color"].get<std::string>(), own);
        char buf[16];
        auto ch = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", ch(tint[0] * own[0]), ch(tint[1] * own[1]), ch(tint[2] * own[2]),
                      ch(tint[3] * own[3] * layerOpacity_));
        fields["color"] = buf;
    }

    static std::string tiledColor(const std::string& s) {
        // The editor writes #AARRGGBB; the game reads #RRGGBBAA.
        if (s.size() == 9 && s[0] == '#') return "#" + s.substr(3) + s.substr(1, 2);
        return s;
    }

    /// Sets an object's keys and component fields from a property list.
    void applyProperties(const json& unsorted, json& g, const std::string& loc, const std::vector<std::string>& skip,
                         double* z = nullptr, double* sx = nullptr, double* sy = nullptr, bool* scaled = nullptr) {
        // The pointers collect values that the caller combines with its own before writing them. A
        // caller that passes sx must pass sy and scaled too, since the three are used together.
        if (!unsorted.is_array()) return;
        // By name, as the editor saves them: components come in that order whatever wrote the file.
        json props = unsorted;
        // The stable sort keeps properties of the same name in file order, so the later one wins.
        std::stable_sort(props.begin(), props.end(), [](const json& a, const json& b) { return str(a, "name") < str(b, "name"); });
        for (const json& p : props) {
            if (!p.is_object()) continue;
            std::string pname = str(p, "name"), ptype = str(p, "type");
            const json& value = member(p, "value");
            if (std::find(skip.begin(), skip.end(), pname) != skip.end()) continue;
            std::string ploc = cat(loc, ", property ", quoted(pname));

            // A name reads as an optional path of a child, a colon, then a type and a field.
            // "Door/Handle:SpriteRenderer.color" has target "Door/Handle", type SpriteRenderer and
            // field color; without a colon the property is about the object itself.
            std::string target, rest = pname;
            if (size_t colon = pname.find(':'); colon != std::string::npos)
                target = pname.substr(0, colon), rest = pname.substr(colon + 1);
            // Looked up anew for each property, because appending an override can move the others
            // in memory. Properties for one path gather in one entry.
            json* obj = &g;
            if (!target.empty()) {
                json& overrides = g["overrides"];
                if (!overrides.is_array()) overrides = json::array();
                auto it = std::find_if(overrides.begin(), overrides.end(), [&](const json& e) { return str(e, "path") == target; });
                if (it == overrides.end()) {
                    overrides.push_back({{"path", target}});
                    obj = &overrides.back();
                } else {
                    obj = &*it;
                }
            }
            if (rest == "tag" || rest == "layer" || rest == "active") {
                // Each of the three keys has one accepted type. A wrong one is reported here,
                // where the property's name is known, and the key is left out.
                bool ok = rest == "tag" ? value.is_string() : rest == "layer" ? value.is_number_integer() : value.is_boolean();
                if (!ok) {
                    Log::error(cat(ploc, ": expected ", rest == "tag" ? "a string" : rest == "layer" ? "an int" : "a bool",
                                   ", found ", value.dump()));
                    continue;
                }
                (*obj)[rest] = value;
                continue;
            }
            // These concern the placed object alone. With a path in front they fall through and
            // are looked up as component types.
            if (target.empty() && (rest == "z" || rest == "rotation" || rest == "scale")) {
                // The position is written later by the caller, so z is only handed back.
                if (rest == "z" && value.is_number() && z) {
                    *z = value.get<double>();
                } else if (rest == "rotation" && value.is_number()) {
                    g["rotation"] = value;
                } else if (rest == "scale" && value.is_number() && sx) {
                    *sx *= value.get<double>(), *sy *= value.get<double>(), *scaled = true;
                } else if (rest == "scale" && !sx && value.is_number()) {
                    // For callers that do no scale arithmetic of their own, such as groups and the
                    // map's root.
                    g["scale"] = value;
                } else {
                    Log::error(cat(ploc, ": expected a number, found ", value.dump()));
                }
                continue;
            }
            std::string type = rest, field;
            // Splits at the first dot, so what follows a second dot stays part of the field's
            // name.
            if (size_t dot = rest.find('.'); dot != std::string::npos) type = rest.substr(0, dot), field = rest.substr(dot + 1);
            const TypeInfo* info = Registry::byName(type);
            if (!info || !info->create) {
                Log::error(cat(ploc, ": no component type ", quoted(type),
                               info ? " can be added (it is abstract)" : " (write Type.field or a class property named after the type)",
                               "; ignored"));
                continue;
            }
            // Naming a component adds it, even when the field's value is refused afterwards.
            json& comp = component(*obj, type);
            if (!field.empty()) {
                setField(*info, field, value, ptype, comp, pname, ploc);
            } else if (ptype == "class" || value.is_object()) {
                // Each member is set as if it had been written Type.member, and messages name it
                // that way. A class value without members just adds the component with its
                // defaults.
                for (auto it = value.begin(); it != value.end(); ++it)
                    setField(*info, it.key(), it.value(), "", comp, pname + "." + it.key(), cat(loc, ", property ", quoted(pname + "." + it.key())));
            } else if (ptype == "bool" && info->create) {
                // "Type" = false adds the component switched off.
                if (value.is_boolean()) comp["enabled"] = value;
            } else {
                Log::error(cat(ploc, ": a property named after a component is a class value (or write ", type,
                               ".field); ignored"));
            }
        }
    }

    void setField(const TypeInfo& info, const std::string& field, const json& value, const std::string& ptype, json& comp,
                  const std::string& pname, const std::string& ploc) {
        // enabled is a switch of the component entry and stands beside its fields, so it is
        // handled before the type's own fields are searched.
        if (field == "enabled") {
            if (value.is_boolean())
                comp["enabled"] = value;
            else
                Log::error(cat(ploc, ": expected a bool, found ", value.dump()));
            return;
        }
        // Field and type are checked against the registry before anything is stored, so a refused
        // property leaves an earlier value in place.
        const FieldInfo* f = info.field(field);
        if (!f) {
            Log::error(cat(ploc, ": ", info.name, " has no field ", quoted(field), "; ignored"));
            return;
        }
        std::string why;
        json out;
        if (!convert(value, ptype, *f->type, out, why)) {
            Log::error(cat(ploc, ": ", why, "; ignored"));
            return;
        }
        comp["fields"][field] = std::move(out);
        // Remembers the property's name for messages about this field, and replaces the mark that
        // readObject leaves on a derived collider size.
        comp["__props"][field] = pname;
    }

    static std::string found(const json& v) { return v.dump(-1, ' ', false, json::error_handler_t::replace); }

    /// An editor value (with its property type when known) into the scene format's value.
    bool convert(const json& v, const std::string& ptype, const TypeDesc& d, json& out, std::string& why) {
        // Builds the message and returns false, so each refusal below is a single return. The
        // caller adds the place.
        auto fail = [&](const std::string& what) {
            why = cat(d.name, " expects ", what, ", found ", ptype.empty() ? std::string() : ptype + " ", found(v));
            return false;
        };
        // The editor writes numbers, switches and vectors in forms of its own; what each kind
        // is (a number, whole or not, or how many named members) comes from the kinds' table.
        const KindRow& row = kindRow(d.kind);
        if (row.number) {
            if (d.kind == Kind::Bool) {
                if (!v.is_boolean()) return fail("a bool");
            } else if (row.integer) {
                // A whole number written as a float is accepted: 3.0 passes and 3.5 is refused.
                if (!v.is_number() || (v.is_number_float() && v.get<double>() != std::trunc(v.get<double>())))
                    return fail("an int");
            } else if (!v.is_number()) {
                return fail("a float");
            }
            out = v;
            return true;
        }
        switch (d.kind) {
        case Kind::Bool:
        case Kind::Int:
        case Kind::Int64:
        case Kind::Float:
        case Kind::Double:
            break; // the numbers, above
        case Kind::Quat: // an angle about z
            if (!v.is_number()) return fail("a float");
            out = v;
            return true;
        case Kind::String:
            if (!v.is_string()) return fail("a string");
            out = v;
            return true;
        case Kind::Enum:
            if (v.is_string()) {
                // When the type's names are registered, a wrong one is refused here with the list
                // of choices; otherwise the string goes on as it is.
                if (const EnumNames* names = enumNames(d.type)) {
                    bool known = std::any_of(names->begin(), names->end(), [&](const auto& n) { return n.first == v.get<std::string>(); });
                    if (!known) {
                        std::string list;
                        for (const auto& n : *names) list += (list.empty() ? "" : ", ") + n.first;
                        return fail("one of " + list);
                    }
                }
                out = v;
                return true;
            }
            if (!v.is_number_integer()) return fail("an enum name");
            out = v;
            return true;
        case Kind::Vec2:
        case Kind::Vec3:
        case Kind::Vec4: {
            const int n = row.members;
            json arr = json::array();
            if (v.is_object()) {
                for (int i = 0; i < n; ++i) {
                    // The kinds' table gives one letter per member. A missing member is 0, so
                    // {"x": 1} for a Vec3 becomes [1, 0, 0].
                    auto it = v.find(std::string(1, row.memberNames[i]));
                    if (it != v.end() && !it->is_number()) return fail("numbers x, y");
                    arr.push_back(it == v.end() ? 0.0 : it->get<double>());
                }
            } else if (v.is_string()) {
                std::string s = v.get<std::string>();
                std::replace(s.begin(), s.end(), ',', ' ');
                double a[4] = {0, 0, 0, 0};
                int got = std::sscanf(s.c_str(), "%lf %lf %lf %lf", &a[0], &a[1], &a[2], &a[3]);
                // At least two numbers and no more than the type has. "1, 2" for a Vec3 gives [1,
                // 2, 0], while "1, 2, 3" for a Vec2 is refused.
                if (got < 2 || got > n) return fail(cat("\"x, y\" (up to ", n, " numbers)"));
                for (int i = 0; i < n; ++i) arr.push_back(a[i]);
            } else {
                return fail("a class value with x, y or a string \"x, y\"");
            }
            out = arr;
            return true;
        }
        case Kind::Color:
            if (!v.is_string()) return fail("a color");
            if (v.get<std::string>().empty()) return fail("a color (this one is unset)");
            out = tiledColor(v.get<std::string>());
            return true;
        case Kind::ObjectRef:
        case Kind::ComponentRef:
            if (v.is_string()) {
                out = v;
                return true;
            }
            if (v.is_number_integer()) {
                // Zero is the editor's way of saying no object and becomes null. Another number is
                // kept as a placeholder, since its object may come later in the map; resolveIds
                // replaces it at the end.
                out = v.get<int>() == 0 ? json() : json{{"__ref", v.get<int>()}};
                return true;
            }
            return fail("a path string or an object");
        case Kind::Asset:
            if (!v.is_string()) return fail("a file");
            // A property of the editor's file type is relative to the map and is turned into a
            // path under assets. Any other string is taken as already being one.
            if (ptype == "file") {
                std::string p = assetPath(file_.parent_path() / v.get<std::string>(), cat(name_, ": file"));
                if (p.empty()) return fail("a file under the assets folder");
                out = p;
            } else {
                out = v;
            }
            return true;
        case Kind::Array:
            if (v.is_array()) {
                out = v;
                return true;
            }
            // Depth is checked before parsing, as in readJson. The same message serves for each
            // way the text can be wrong.
            if (!v.is_string() || jsonTooDeepAt(v.get<std::string>()) != std::string_view::npos)
                return fail("a list written as JSON text, [1, 2]");
            try {
                out = json::parse(v.get<std::string>());
            } catch (const json::exception&) {
                return fail("a list written as JSON text, [1, 2]");
            }
            if (!out.is_array()) return fail("a list written as JSON text, [1, 2]");
            return true;
        case Kind::Struct: {
            if (!v.is_object()) return fail("a class value");
            // Without a member table each key is refused. One unknown or bad member refuses the
            // whole value, and out is then left as it was.
            const std::vector<FieldInfo>* members = structFields(d.type);
            json obj = json::object();
            for (auto it = v.begin(); it != v.end(); ++it) {
                const FieldInfo* m = nullptr;
                if (members)
                    for (const FieldInfo& f : *members)
                        if (f.name == it.key()) m = &f;
                if (!m) {
                    why = cat(d.name, " has no member ", quoted(it.key()));
                    return false;
                }
                json mv;
                // Members carry no property type here, so a file inside a class value is taken as
                // written.
                if (!convert(it.value(), "", *m->type, mv, why)) return false;
                obj[it.key()] = mv;
            }
            out = obj;
            return true;
        }
        }
        return fail("a value");
    }

    // ---- finishing: locations, and object references by id --------------------------------

    void finish(json& roots) {
        // Two passes: each object's path must be known before the first reference is resolved, as
        // a reference may point forward.
        std::unordered_map<int, std::string> paths;
        for (size_t i = 0; i < roots.size(); ++i) collect(roots[i], cat("/objects/", i), cat("/[", i, "]"), paths);
        for (json& r : roots) resolveIds(r, paths);
    }

    // Builds two names for a node on the way down. pointer is its place in the document
    // (/objects/0/children/2), used for messages; path is its place in the scene by child index
    // (/[0]/[2]), used for references.
    void collect(json& o, const std::string& pointer, const std::string& path, std::unordered_map<int, std::string>& paths) {
        if (o.contains("__loc")) {
            loc_->objects[pointer] = o["__loc"].get<std::string>();
            o.erase("__loc");
        }
        if (o.contains("__id")) {
            paths[o["__id"].get<int>()] = path;
            o.erase("__id");
        }
        auto fields = [&](json& comps, const std::string& at) {
            for (size_t i = 0; i < comps.size(); ++i) {
                json& c = comps[i];
                if (c.contains("__props")) {
                    for (auto it = c["__props"].begin(); it != c["__props"].end(); ++it)
                        loc_->properties[cat(at, "/components/", i, "/fields/", escape(it.key()))] = it.value().get<std::string>();
                    c.erase("__props");
                }
                // An empty field list says nothing and is dropped from the document.
                if (c.contains("fields") && c["fields"].empty()) c.erase("fields");
            }
        };
        if (o.contains("components")) fields(o["components"], pointer);
        if (o.contains("overrides"))
            for (size_t i = 0; i < o["overrides"].size(); ++i) {
                json& ov = o["overrides"][i];
                // Only properties are recorded under an override. Its place in the map comes from
                // the object above it, which describe reaches by cutting the pointer back.
                if (ov.contains("components")) fields(ov["components"], cat(pointer, "/overrides/", i));
            }
        if (o.contains("children"))
            for (size_t i = 0; i < o["children"].size(); ++i)
                collect(o["children"][i], cat(pointer, "/children/", i), cat(path, "/[", i, "]"), paths);
    }

    // JSON pointer escapes: "a/b" becomes "a~1b". Without them a slash in a key would look like
    // another step of the path.
    static std::string escape(const std::string& key) {
        std::string out;
        for (char c : key) out += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
        return out;
    }

    void resolveIds(json& v, const std::unordered_map<int, std::string>& paths) {
        if (v.is_object()) {
            // Only an object that holds __ref and nothing else is a placeholder. The search covers
            // the whole document, so references inside lists and class values are found too.
            if (v.size() == 1 && v.contains("__ref")) {
                int id = v["__ref"].get<int>();
                auto it = paths.find(id);
                // A missing id becomes a path the scene reader reports as unresolved.
                v = it != paths.end() ? json(it->second) : json(cat("(object ", id, ", not in the map)"));
                return;
            }
            for (auto& [k, e] : v.items()) resolveIds(e, paths);
        } else if (v.is_array()) {
            for (json& e : v) resolveIds(e, paths);
        }
    }

    fs::path file_;
    std::string name_;
    fs::path assetDir_;
    std::shared_ptr<Locations> loc_;
    // tile_ is the number of pixels in a world unit; the origin is the world position of the map's
    // bottom left corner.
    double tile_ = 100, originX_ = 0, originY_ = 0;
    int columns_ = 0, rows_ = 0;
    int starts_ = 0;
    std::string layerTint_;  // of the object layer being read, as the editor writes it; empty: none
    double layerOpacity_ = 1;
    std::vector<SetTileset> mapTilesets_;
    std::unordered_map<std::string, std::shared_ptr<Tileset>> tilesets_;
    // Both tables hold shared_ptrs, which keep the references and pointers handed out good even if
    // another reader replaces the entry in the shared cache.
    std::unordered_map<std::string, std::shared_ptr<Template>> templates_;
    std::unordered_map<std::string, fs::path> resolved_;
};

struct IdHash {
    // Both parts go into the hash, so an object that reuses a slot under a new generation does not
    // simply share its predecessor's hash input.
    size_t operator()(const ObjectId& id) const { return std::hash<uint64_t>()((uint64_t(id.slot) << 32) | id.generation); }
};
std::unordered_map<ObjectId, std::string, IdHash>& origins() {
    static std::unordered_map<ObjectId, std::string, IdHash> table;  // main thread only
    return table;
}

}  // namespace

namespace TiledMap {

std::shared_ptr<SceneIO::Parsed> parseFile(const std::string& path, std::string& error) {
    std::string name = path;
    if (Engine::exists()) {
        const std::string& dir = Engine::current().assetDir();
        // Messages use the short form: with assets in /game/assets, /game/assets/levels/1.json is
        // called levels/1.json.
        if (!dir.empty() && path.rfind(dir + "/", 0) == 0) name = path.substr(dir.size() + 1);
    }
    // The json library and the filesystem calls throw, for instance when "infinite" is not a bool.
    // Here that becomes an ordinary failure with the map's name in the message.
    try {
        MapReader reader(fs::path(path), name);
        return reader.run(error);
    } catch (const std::exception& e) {
        error = cat(name, ": cannot read the map (", e.what(), ")");
        return nullptr;
    }
}

std::shared_ptr<SceneIO::Parsed> parseText(const std::string& text, const std::string& path, std::string& error) {
    try {
        // The file itself is not read. Its path is still needed as the start for tilesets,
        // templates and pictures, and as the name in messages.
        MapReader reader(fs::path(path), path);
        return reader.run(error, &text);
    } catch (const std::exception& e) {
        error = cat(path, ": cannot read the map (", e.what(), ")");
        return nullptr;
    }
}

std::vector<GameObject*> build(const SceneIO::Parsed& parsed, Scene& scene) {
    std::vector<GameObject*> roots = SceneIO::build(parsed, scene);
    if (!parsed.where) return roots;
    // The locator holds the table; ask it for each object's place by its pointer.
    const json& objects = parsed.doc["objects"];
    for (size_t i = 0; i < roots.size() && i < objects.size(); ++i) {
        // Walks the document and the objects built from it side by side, extending the pointer as
        // it goes down. Where the locator finds no more than the file's name, nothing is recorded.
        std::function<void(const json&, const std::string&, GameObject*)> walk = [&](const json& o, const std::string& p, GameObject* g) {
            std::string where = parsed.where(p);
            if (where.find(": layer ") != std::string::npos || where.find(": the map") != std::string::npos) origins()[g->id()] = where;
            auto kids = o.find("children");
            if (kids == o.end() || !kids->is_array()) return;
            Transform& t = g->transform();
            // The document's children are taken to be the last ones under the object, after any
            // that a prefab brought: with 5 children and 2 in the document, first is 3. The range
            // check below skips those that have no match.
            int first = t.childCount() - int(kids->size());
            for (size_t k = 0; k < kids->size(); ++k)
                if (first + int(k) >= 0 && first + int(k) < t.childCount())
                    walk((*kids)[k], cat(p, "/children/", k), t.getChild(first + int(k))->gameObject());
        };
        walk(objects[i], cat("/objects/", i), roots[i]);
    }
    return roots;
}

std::string origin(const GameObject* object) {
    // Climbs to the nearest ancestor with a recorded place, so an object deep inside a prefab
    // answers with the map object that placed it. Empty when there is none up to the root.
    for (const GameObject* g = object; g;) {
        if (auto it = origins().find(g->id()); it != origins().end()) return it->second;
        Transform* parent = g->transform().parent();
        g = parent ? parent->gameObject() : nullptr;
    }
    return {};
}

}  // namespace TiledMap
