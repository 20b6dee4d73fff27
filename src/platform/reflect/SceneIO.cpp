// Scene and prefab files: parsing (any thread), building objects through the reflection
// registry (main thread), and writing objects back out. The format is docs/data-format.md.
//
// Bad data never stops a load: each problem is one error line naming the file, the JSON pointer
// and what was expected, and only the broken value, component or object is skipped. The reader
// is meant to survive any input, so every size and depth it walks is capped.

#include "platform/reflect/SceneIO.h"

#include "platform/core/AssetFile.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/net/Json.h"
#include "platform/reflect/Reflect.h"
#include "platform/reflect/ValueKinds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

#include "platform/reflect/SceneIOParsed.h"

namespace {

// A root is depth 0 and a child list is refused once depth + 1 passes this, so a file can hold a
// root with 64 levels below it.
constexpr int maxChildDepth = 64;          // levels of "children" below a root
// A field's own value is depth 0 and a container at depth 32 is refused, so 32 arrays or structs
// can nest. Plain values inside the innermost one are not checked.
constexpr int maxValueDepth = 32;          // arrays and structs nested inside one field value
// An array over the cap is refused whole, not cut short: 100000 entries are read, while 100001
// give one error line and nothing else.
constexpr size_t maxElements = 100000;     // entries of any one JSON array we take
constexpr size_t maxFileBytes = 64u << 20; // 64 MiB: far above any real scene
constexpr int maxPrefabNesting = 16;       // prefabs whose files use prefabs, and so on

// ---- small helpers -----------------------------------------------------------------------

std::string dumpString(const std::string& s) {
    // Invalid UTF-8 from code must not throw; it is written with replacement characters.
    return json(s).dump(-1, ' ', false, json::error_handler_t::replace);
}

bool isScalar(const json& v) {
    return !v.is_array() && !v.is_object();
}

/// A short description of a found value for messages: scalars as written, containers by size.
std::string describe(const json& v) {
    switch (v.type()) {
    case json::value_t::string: {
        const std::string& s = v.get_ref<const std::string&>();
        // The cut is made in bytes and may fall inside a multi-byte UTF-8 character; dumpString()
        // then writes a replacement character instead of throwing.
        return s.size() > 40 ? dumpString(s.substr(0, 40)) + "..." : dumpString(s);
    }
    case json::value_t::array: {
        // Arrays such as [1, 2, "a"] are quoted as written because that helps most in a message.
        // More than four entries, a nested container or a string over 20 bytes falls back to the
        // count.
        bool small =
            v.size() <= 4 && std::all_of(v.begin(), v.end(), [](const json& e) {
                return isScalar(e) && !(e.is_string() && e.get_ref<const std::string&>().size() > 20);
            });
        if (small) return v.dump(-1, ' ', false, json::error_handler_t::replace);
        return cat("an array of ", v.size(), v.size() == 1 ? " value" : " values");
    }
    case json::value_t::object:
        return "an object";
    case json::value_t::discarded:
        return "nothing";
    default:
        return v.dump();
    }
}

// Escapes a key by the JSON Pointer rules, so that a key holding a slash cannot be mistaken for
// two steps: the key "a/b~c" is appended as "/a~1b~0c".
void appendToken(std::string& pointer, std::string_view key) {
    pointer += '/';
    if (key.find_first_of("~/") == std::string_view::npos) {
        pointer += key;
        return;
    }
    for (char c : key) {
        if (c == '~')
            pointer += "~0";
        else if (c == '/')
            pointer += "~1";
        else
            pointer += c;
    }
}

/// Appends a step to a JSON pointer and takes it off again at the end of the scope.
class PointerStep {
public:
    PointerStep(std::string& pointer, std::string_view key) : pointer_(pointer), old_(pointer.size()) {
        appendToken(pointer, key);
    }
    PointerStep(std::string& pointer, size_t index) : pointer_(pointer), old_(pointer.size()) {
        pointer += '/';
        pointer += std::to_string(index);
    }
    // Cutting back to the remembered length is only right if steps end in the reverse order of
    // their start, which block scope ensures. It also runs while an exception unwinds, so a
    // message written in a catch block names the place of the surrounding scope.
    ~PointerStep() { pointer_.resize(old_); }
    // A copy would cut the shared string a second time, perhaps after later steps were added to
    // it.
    PointerStep(const PointerStep&) = delete;
    PointerStep& operator=(const PointerStep&) = delete;

private:
    std::string& pointer_;
    size_t old_;
};

/// Every Ref<T> is laid out as one ObjectId (cloning relies on this too).
ObjectId& refId(void* ref) {
    // Field addresses reach this code untyped, so the id is read and written through the bare
    // address. Giving Ref<T> another member, or moving its id, would break this cast.
    return *static_cast<ObjectId*>(ref);
}
ObjectId refId(const void* ref) {
    return *static_cast<const ObjectId*>(ref);
}

// Walks up the base types and counts the type itself as a match. A null `t`, as an unregistered
// component has, gives false.
bool typeIsOrDerives(const TypeInfo* t, const TypeInfo* wanted) {
    for (; t; t = t->baseType())
        if (t == wanted) return true;
    return false;
}

std::string resourceName(const std::string& path) {
    // Keep messages short: a file under the asset folder is named from there.
    if (Engine::exists()) {
        const std::string& dir = Engine::current().assetDir();
        // With the asset folder "/game/assets", "/game/assets/levels/a.json" becomes
        // "levels/a.json". The test for the slash keeps a sibling such as "/game/assets2/a.json"
        // from being cut, and the size test keeps the result from being empty.
        if (!dir.empty() && path.size() > dir.size() + 1 && path.compare(0, dir.size(), dir) == 0 &&
            path[dir.size()] == '/')
            return path.substr(dir.size() + 1);
    }
    return path;
}

// ---- path references ---------------------------------------------------------------------

/// Finds objects by the path syntax of data files, over one file's roots:
///   "/Root/Child/[2]"  from the roots; each step is a name (first match) or [index]
///   "//Name/Child"     the first object of that name anywhere (depth-first), then steps
class PathResolver {
public:
    // Keeps a reference to the caller's list, which must outlive the resolver. The name tables are
    // filled on first use and never refreshed, so objects must not be renamed or moved between
    // lookups.
    explicit PathResolver(const std::vector<GameObject*>& roots) : roots_(roots) {}

    // Returns null and fills `why` on failure. `at` is the object reached so far, and null stands
    // for the level above the roots, which lets child() treat the first step like the later ones.
    GameObject* resolve(std::string_view path, std::string& why) {
        GameObject* at = nullptr;
        size_t pos = 0;
        if (path.substr(0, 2) == "//") {
            // In "//Lamp/Bulb" the next slash is at 6, so the name is "Lamp" and the step loop
            // goes on from that slash with "Bulb". In "//Lamp" there is no further slash and the
            // named object is the answer.
            size_t end = path.find('/', 2);
            std::string name(
                path.substr(2, end == std::string_view::npos ? std::string_view::npos : end - 2));
            if (name.empty()) {
                why = "expected a name after //";
                return nullptr;
            }
            at = byName(name);
            if (!at) {
                why = cat("no object named ", dumpString(name), " in the file");
                return nullptr;
            }
            if (end == std::string_view::npos) return at;
            pos = end;
        } else if (path.empty() || path[0] != '/') {
            why = "a path starts with / (from the file's roots) or // (an object by name)";
            return nullptr;
        }
        // pos is at a '/': walk the steps.
        while (pos < path.size()) {
            size_t end = path.find('/', pos + 1);
            std::string_view step =
                path.substr(pos + 1, end == std::string_view::npos ? std::string_view::npos : end - pos - 1);
            // Catches "/", "/A//B" and a trailing slash as in "/A/", which would otherwise be
            // looked up as an object with an empty name.
            if (step.empty()) {
                why = "empty step in the path";
                return nullptr;
            }
            GameObject* next = child(at, step, why);
            if (!next) return nullptr;
            at = next;
            if (end == std::string_view::npos) break;
            pos = end;
        }
        if (!at) why = "the path names no object";
        return at;
    }

private:
    // Accepts "[0]" or "[12]" and nothing looser. A step such as "[]" or "[x]" returns false, and
    // child() then looks for an object of that name.
    static bool parseIndex(std::string_view step, size_t& index) {
        if (step.size() < 3 || step.front() != '[' || step.back() != ']') return false;
        std::string_view digits = step.substr(1, step.size() - 2);
        // Nine digits keep the value below 1000000000, so the sum cannot overflow and the index
        // fits the int that getChild() is given.
        if (digits.size() > 9) return false;
        index = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            index = index * 10 + size_t(c - '0');
        }
        return true;
    }

    GameObject* child(GameObject* parent, std::string_view step, std::string& why) {
        // A null parent means the list of roots, so one function serves both levels and childAt()
        // hides the difference.
        size_t count = parent ? size_t(parent->transform().childCount()) : roots_.size();
        auto childAt = [&](size_t i) {
            return parent ? parent->transform().getChild(int(i))->gameObject() : roots_[i];
        };
        size_t index = 0;
        if (parseIndex(step, index)) {
            // An index outside the range ends the search; the step is not tried again as a name.
            if (index < count) return childAt(index);
            why = cat("no object at [", index, "] ", where(parent), " (", count, " there)");
            return nullptr;
        }
        if (!parent) {
            // The first step looks among many roots; index them once.
            if (!rootsIndexed_) {
                // emplace() leaves an existing entry alone, so of several roots with one name the
                // first in file order is found, as the path syntax promises.
                for (GameObject* r : roots_)
                    rootByName_.emplace(r->name, r);
                rootsIndexed_ = true;
            }
            auto it = rootByName_.find(std::string(step));
            if (it != rootByName_.end()) return it->second;
        } else {
            // Children are searched one by one, and the first of that name wins, just as with the
            // roots.
            for (size_t i = 0; i < count; ++i)
                if (childAt(i)->name == step) return childAt(i);
        }
        why = cat("no object named ", dumpString(std::string(step)), " ", where(parent));
        return nullptr;
    }

    static std::string where(const GameObject* parent) {
        return parent ? cat("under ", dumpString(parent->name)) : std::string("among the roots");
    }

    GameObject* byName(const std::string& name) {
        if (!allIndexed_) {
            // Depth-first, file order: the first of each name wins.
            std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
            while (!stack.empty()) {
                // An explicit stack is used, so a deep hierarchy costs heap and not call stack.
                // Roots and children are pushed last to first, which makes them come off in file
                // order: A with children B and C, then root D, is visited as A, B, C, D.
                GameObject* g = stack.back();
                stack.pop_back();
                anyByName_.emplace(g->name, g);
                Transform& t = g->transform();
                for (int i = t.childCount() - 1; i >= 0; --i)
                    stack.push_back(t.getChild(i)->gameObject());
            }
            allIndexed_ = true;
        }
        auto it = anyByName_.find(name);
        return it == anyByName_.end() ? nullptr : it->second;
    }

    const std::vector<GameObject*>& roots_;
    bool rootsIndexed_ = false, allIndexed_ = false;
    std::unordered_map<std::string, GameObject*> rootByName_, anyByName_;
};

/// Splits "PATH:TypeName" for component references; the type part follows the last ':' after
/// the last '/'.
void splitComponentPath(std::string_view text, std::string_view& path, std::string_view& typeName) {
    // "/Door/Panel:Hinge" splits into "/Door/Panel" and "Hinge". In "/Door:1/Panel" the colon lies
    // before the last slash, so it belongs to a name and the whole text is the path. Both results
    // are views into `text` and live no longer than it does.
    size_t colon = text.rfind(':');
    size_t slash = text.rfind('/');
    if (colon != std::string_view::npos && (slash == std::string_view::npos || colon > slash)) {
        path = text.substr(0, colon);
        typeName = text.substr(colon + 1);
    } else {
        path = text;
        typeName = {};
    }
}

/// The component a reference names on `target`: the type's pick, or the first of `typeName`.
Component* pickComponent(const TypeDesc& d, GameObject* target, std::string_view typeName, std::string& why) {
    // A path without a type leaves the choice to the field's own type. The writer relies on this,
    // as it leaves the type out whenever this pick already gives the right component.
    if (typeName.empty()) {
        Component* c = d.pick ? d.pick(target) : nullptr;
        if (!c) why = cat(dumpString(target->name), " has no component for ", d.name);
        return c;
    }
    const TypeInfo* wanted = Registry::byName(std::string(typeName));
    if (!wanted) {
        why = cat("unknown component type ", dumpString(std::string(typeName)));
        return nullptr;
    }
    for (auto& c : target->components())
        if (typeIsOrDerives(c->type(), wanted)) {
            // Only the first component that is or derives from the named type is considered. If
            // the field does not accept it the search stops with an error, so a later component of
            // that type cannot be reached by a path.
            if (d.accepts && d.accepts(c.get())) return c.get();
            why = cat(wanted->name, " on ", dumpString(target->name), " does not fit ", d.name);
            return nullptr;
        }
    why = cat(dumpString(target->name), " has no ", wanted->name);
    return nullptr;
}

// ---- building ----------------------------------------------------------------------------

/// Prefab files being built, innermost last, to stop a prefab that includes itself.
std::vector<std::string>& prefabStack() {
    // One list is shared by all builders, because a prefab loaded from within a build may be built
    // by another Builder that has to see which files are already open.
    static std::vector<std::string> stack; // main thread only
    return stack;
}

// Turns one parsed document into objects. run() builds each root depth-first in a private staging
// scene, queues the references it meets, resolves them once all objects exist, and then hands
// everything to the target scene. pointer_ follows the walk through the document, so error() can
// name the place from any depth. An instance is meant for one run: its roots and queued references
// are not cleared.
class Builder {
public:
    Builder(const std::string& source, const SceneIO::Locator& where)
        : source_(source), where_(where), staging_("(loading)", -1) {
        // Objects wait here, never active, until the whole file is in place.
        staging_.setHoldsTemplates(true);
    }

    std::vector<GameObject*> run(const json& doc, Scene& target) {
        auto objects = doc.find("objects");
        // parseText() has made this check already, but build() takes any Parsed, so the shape is
        // confirmed again before the array is used.
        if (!doc.is_object() || objects == doc.end() || !objects->is_array()) {
            Log::error(cat(source_, ": the top level must be an object with an \"objects\" array"));
            return {};
        }
        PointerStep step(pointer_, "objects");
        if (!capCount(*objects)) return {};
        for (size_t i = 0; i < objects->size(); ++i) {
            PointerStep at(pointer_, i);
            try {
                // Each root has its own try block, so an exception costs that root with its whole
                // subtree and the loop goes on with the next one. A failed root never enters
                // roots_, which keeps it out of path lookups and out of the target.
                if (GameObject* g = buildObject((*objects)[i], nullptr, 0)) roots_.push_back(g);
            } catch (const std::exception& e) {
                // Left in the staging scene, which deletes it below.
                error(cat("cannot build this object (", e.what(), "); skipped"));
            }
        }
        // References wait until here because a path may name an object further down in the file.
        // They are set before the move, so objects reach the target scene with their references in
        // place.
        resolveRefs();
        // Move every built object to the target, roots in file order, children with them.
        for (GameObject* root : roots_) {
            // Ownership is handed over object by object, so moving a root alone would leave its
            // children owned by the staging scene. The walk visits every object below the root.
            std::vector<GameObject*> stack{root};
            while (!stack.empty()) {
                GameObject* g = stack.back();
                stack.pop_back();
                target.adopt(staging_.release(g));
                Transform& t = g->transform();
                for (int c = 0; c < t.childCount(); ++c)
                    stack.push_back(t.getChild(c)->gameObject());
            }
            // Called once the whole subtree is owned by the target, and in file order, which
            // becomes the order in which the roots are added.
            target.addRoot(root);
        }
        return roots_;
    }

private:
    // A reference read from the file but not looked up yet. `pointer` is a copy because pointer_
    // has moved on by the time the reference is resolved, and an error must still name the place
    // where it was written.
    struct PendingRef {
        void* address;
        const TypeDesc* type;
        std::string path;
        std::string pointer;
    };

    void error(const std::string& what) const {
        // A file made from another format names its places in that format's terms.
        if (where_)
            Log::error(cat(where_(pointer_), ": ", what));
        else
            Log::error(cat(source_, ": ", pointer_, ": ", what));
    }
    // Returns false in every case, so readers can report and fail in one statement.
    bool expected(const std::string& what, const json& found) const {
        error(cat("expected ", what, ", found ", describe(found)));
        return false;
    }
    // Callers drop the whole array on false; no part of it is read.
    bool capCount(const json& array) const {
        if (array.size() <= maxElements) return true;
        error(cat("more than ", maxElements, " entries (", array.size(), "); ignored"));
        return false;
    }

    GameObject* buildObject(const json& e, Transform* parent, int depth) {
        if (!e.is_object()) {
            expected("an object", e);
            return nullptr;
        }
        const json* name = nullptr;
        if (auto it = e.find("name"); it != e.end()) {
            // A name of the wrong type costs the whole object, unlike a bad tag or position, which
            // costs only that key. A missing name is fine: a plain object is then called
            // "GameObject" and a prefab copy keeps its own name.
            if (!it->is_string()) {
                PointerStep step(pointer_, "name");
                error(cat("expected a string, found ", describe(*it), "; object skipped"));
                return nullptr;
            }
            name = &*it;
        }

        GameObject* go = nullptr;
        bool fromPrefab = false;
        if (auto it = e.find("prefab"); it != e.end()) {
            PointerStep step(pointer_, "prefab");
            // Null means the prefab could not be used and the reason is already logged. No empty
            // object is put in its place.
            go = clonePrefab(*it, parent);
            if (!go) return nullptr;
            fromPrefab = true;
        } else {
            auto owned =
                std::make_unique<GameObject>(name ? name->get<std::string>() : std::string("GameObject"));
            go = owned.get();
            // The staging scene takes ownership before anything else can fail, so an exception
            // later on leaves the object with an owner. `go` is a plain pointer from here on.
            staging_.adopt(std::move(owned));
            if (parent) go->transform().setParent(parent, false);
        }
        // Needed for prefab copies, which arrive with the name they have in their own file. A
        // plain object already got its name when it was made.
        if (name) go->name = name->get<std::string>();
        applyKeys(*go, e, fromPrefab, depth);
        return go;
    }

    /// The object's own keys: transform, tag, components, children, then overrides below it.
    void applyKeys(GameObject& goRef, const json& e, bool fromPrefab, int depth) {
        GameObject* go = &goRef;
        // This JSON type keeps its keys sorted, so the order in the file plays no part: "active"
        // is applied first, and "children" are built before "components".
        for (auto it = e.begin(); it != e.end(); ++it) {
            const std::string& key = it.key();
            const json& v = it.value();
            if (key == "name" || key == "prefab" || key == "overrides") continue;
            PointerStep step(pointer_, key);
            if (key == "tag") {
                if (v.is_string())
                    go->tag = v.get<std::string>();
                else
                    expected("a string", v);
            } else if (key == "layer") {
                int64_t layer = 0;
                // Layers run from 0 to 31. Any other value is reported and the object keeps the
                // layer it had.
                if (readInteger(v, 0, 31, layer)) go->layer = int(layer);
            } else if (key == "active") {
                if (v.is_boolean())
                    go->setActive(v.get<bool>());
                else
                    expected("true or false", v);
            } else if (key == "position") {
                glm::vec3 p;
                // [4, 5] gives (4, 5, 0). On a prefab copy this replaces the whole position, so
                // leaving z out sets it to 0 and does not keep the prefab's z.
                if (readVector(v, 2, 3, 0.0f, p, "[x, y] or [x, y, z]")) go->transform().localPosition = p;
            } else if (key == "rotation") {
                glm::quat q;
                if (readRotation(v, q)) go->transform().localRotation = q;
            } else if (key == "scale") {
                glm::vec3 s;
                // A single number scales all axes: 2 gives (2, 2, 2). The array form fills a
                // missing z with 1, so [2, 3] gives (2, 3, 1).
                if (v.is_number()) {
                    float k = 0;
                    if (readFloat(v, k)) go->transform().localScale = glm::vec3(k);
                } else if (readVector(v, 2, 3, 1.0f, s, "a number, [x, y] or [x, y, z]")) {
                    go->transform().localScale = s;
                }
            } else if (key == "components") {
                buildComponents(*go, v, fromPrefab);
            } else if (key == "children") {
                if (!v.is_array()) {
                    expected("an array of objects", v);
                } else if (depth + 1 > maxChildDepth) {
                    error(cat("more than ", maxChildDepth, " levels of children; these are skipped"));
                } else if (capCount(v)) {
                    for (size_t i = 0; i < v.size(); ++i) {
                        PointerStep at(pointer_, i);
                        // The result is not needed: a child is tied to its parent as it is built,
                        // and a broken one has already reported itself.
                        buildObject(v[i], &go->transform(), depth + 1);
                    }
                }
            } else {
                error(cat("unknown key ", dumpString(key), "; ignored"));
            }
        }
        // Runs after the loop because overrides look objects up by path, and children added by
        // this same entry should be found as well.
        if (auto it = e.find("overrides"); it != e.end()) {
            PointerStep step(pointer_, "overrides");
            applyOverrides(*go, *it, depth);
        }
    }

    /// Changes to objects below a prefab copy: {"path": "Flag/Cloth", "components": [...], ...}.
    void applyOverrides(GameObject& go, const json& list, int depth) {
        if (!list.is_array()) {
            expected("an array of overrides", list);
            return;
        }
        if (!capCount(list)) return;
        for (size_t i = 0; i < list.size(); ++i) {
            PointerStep at(pointer_, i);
            const json& o = list[i];
            if (!o.is_object()) {
                expected("an object", o);
                continue;
            }
            auto path = o.find("path");
            if (path == o.end() || !path->is_string()) {
                error("an override needs a \"path\" string naming the object below; skipped");
                continue;
            }
            std::string why;
            GameObject* target = descendant(go, path->get_ref<const std::string&>(), why);
            if (!target) {
                PointerStep step(pointer_, "path");
                error(cat("no object ", dumpString(path->get_ref<const std::string&>()), " below ",
                          dumpString(go.name), ": ", why, "; override skipped"));
                continue;
            }
            // applyKeys() would report "path" as an unknown key, so it gets a copy without it. The
            // parsed document is const and may be built from again.
            json rest = o;
            rest.erase("path");
            if (rest.contains("children") || rest.contains("prefab")) {
                error("an override changes an object; it cannot add children or prefabs; skipped");
                continue;
            }
            // Passing true for fromPrefab makes component entries update what the object already
            // has before any are added. An entry may carry "overrides" of its own, whose paths
            // then start at this target.
            applyKeys(*target, rest, true, depth + 1);
        }
    }

    /// "A/B/[2]": names take the first child of that name, [i] the i-th child.
    static GameObject* descendant(GameObject& from, const std::string& path, std::string& why) {
        GameObject* at = &from;
        size_t start = 0;
        // The test is <= so that a trailing slash, as in "A/", still yields its empty last step.
        // That step fails unless a child really has an empty name.
        while (start <= path.size()) {
            size_t slash = path.find('/', start);
            std::string step = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            Transform& t = at->transform();
            GameObject* next = nullptr;
            // A step in brackets is read as an index and nothing else, so "[x]" fails here even if
            // a child has that name.
            if (step.size() > 2 && step.front() == '[' && step.back() == ']') {
                int index = -1;
                // The parse has to use up every character between the brackets, so "[1a]" is
                // refused. A number too large for int sets res.ec, and a negative one fails the
                // range test.
                auto res = std::from_chars(step.data() + 1, step.data() + step.size() - 1, index);
                if (res.ec == std::errc() && res.ptr == step.data() + step.size() - 1 && index >= 0 &&
                    index < t.childCount())
                    next = t.getChild(index)->gameObject();
            } else {
                for (int c = 0; c < t.childCount() && !next; ++c)
                    if (t.getChild(c)->gameObject()->name == step) next = t.getChild(c)->gameObject();
            }
            if (!next) {
                why = cat(dumpString(at->name), " has no child ", dumpString(step));
                return nullptr;
            }
            at = next;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return at;
    }

    GameObject* clonePrefab(const json& v, Transform* parent) {
        if (!v.is_string()) {
            error(cat("expected a resource path string, found ", describe(v), "; object skipped"));
            return nullptr;
        }
        const std::string& path = v.get_ref<const std::string&>();
        auto& stack = prefabStack();
        // Without this test a prefab that uses itself, directly or through another one, would load
        // without end. For a chain A, B, A the second A is found on the stack and refused.
        if (std::find(stack.begin(), stack.end(), path) != stack.end()) {
            error(cat("prefab ", dumpString(path), " includes itself; object skipped"));
            return nullptr;
        }
        // Stops long chains of different prefabs, which the test above lets through. With 16 files
        // open, the next one is refused.
        if (stack.size() >= size_t(maxPrefabNesting)) {
            error(cat("prefabs nested more than ", maxPrefabNesting, " deep; object skipped"));
            return nullptr;
        }
        if (!Engine::exists()) {
            error("prefabs need a running engine; object skipped");
            return nullptr;
        }
        // The path is listed only while its load runs, so the same prefab may appear any number of
        // times side by side.
        stack.push_back(path);
        GameObject* tmpl = Resources::load(path);
        stack.pop_back();
        if (!tmpl) {
            error(cat("cannot load prefab ", dumpString(path), "; object skipped"));
            return nullptr;
        }
        // The loaded object is a template and is never placed in a scene itself; each use gets its
        // own copy, owned by the staging scene.
        GameObject* copy = Engine::current().cloneInto(tmpl, staging_, parent);
        if (copy && !parent)
            staging_.removeRoot(copy); // roots are kept by this builder, not the staging scene
        return copy;
    }

    void buildComponents(GameObject& go, const json& list, bool fromPrefab) {
        if (!list.is_array()) {
            expected("an array of components", list);
            return;
        }
        if (!capCount(list)) return;
        // On a prefab copy, the n-th entry of a type updates the copy's n-th component of it.
        std::vector<const Component*> claimed;
        for (size_t i = 0; i < list.size(); ++i) {
            PointerStep at(pointer_, i);
            const json& entry = list[i];
            if (!entry.is_object()) {
                expected("an object", entry);
                continue;
            }
            auto typeIt = entry.find("type");
            if (typeIt == entry.end()) {
                error("missing \"type\"; component skipped");
                continue;
            }
            const TypeInfo* info = nullptr;
            {
                PointerStep step(pointer_, "type");
                if (!typeIt->is_string()) {
                    error(cat("expected a component type name, found ", describe(*typeIt),
                              "; component skipped"));
                    continue;
                }
                const std::string& typeName = typeIt->get_ref<const std::string&>();
                // Every object already has its transform, so an entry for it is turned away with a
                // hint at the right keys before the registry is asked.
                if (typeName == "Transform") {
                    error("the transform is set with \"position\", \"rotation\" and \"scale\", not as a "
                          "component; skipped");
                    continue;
                }
                info = Registry::byName(typeName);
                if (!info) {
                    error(cat("unknown component type ", dumpString(typeName), "; component skipped"));
                    continue;
                }
                // The type is known, but without a create function there is no way to make an
                // instance of it.
                if (!info->create) {
                    error(cat(typeName, " is abstract and cannot be created; component skipped"));
                    continue;
                }
            }
            Component* c = nullptr;
            // For a prefab with two components of type Light, the first Light entry updates the
            // first, the second entry the second, and a third attaches a new one. Types must match
            // exactly; a component of a derived type is not taken. On a plain object each entry
            // attaches a new component.
            if (fromPrefab)
                for (auto& existing : go.components())
                    if (existing->type() == info &&
                        std::find(claimed.begin(), claimed.end(), existing.get()) == claimed.end()) {
                        c = existing.get();
                        break;
                    }
            if (!c) c = go.attach(info->create());
            // Newly attached components are claimed too; otherwise the next entry of the same type
            // would find this one and change it.
            claimed.push_back(c);

            // Only the keys present in the entry are applied, so on a prefab copy everything left
            // out keeps the prefab's value.
            for (auto it = entry.begin(); it != entry.end(); ++it) {
                const std::string& key = it.key();
                if (key == "type") continue;
                PointerStep step(pointer_, key);
                if (key == "enabled") {
                    if (it->is_boolean())
                        c->setEnabled(it->get<bool>());
                    else
                        expected("true or false", *it);
                } else if (key == "fields") {
                    readFields(*info, *c, *it);
                } else {
                    error(cat("unknown key ", dumpString(key), "; ignored"));
                }
            }
        }
    }

    void readFields(const TypeInfo& info, Component& c, const json& fields) {
        if (!fields.is_object()) {
            expected("an object of field values", fields);
            return;
        }
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const std::string& key = it.key();
            PointerStep step(pointer_, key);
            const FieldInfo* f = info.field(key);
            if (!f) {
                // Separates a static field from a misspelled one, so the message can say why a
                // name that does exist is refused.
                if (info.staticField(key))
                    error(cat(info.name, ".", key, " is static; data files set instance fields only"));
                else
                    error(cat(info.name, " has no field ", dumpString(key), "; ignored"));
                continue;
            }
            if (f->isProperty()) {
                // Properties take a whole value through their setter; references would need the
                // value to live until the end of the file, so those are not settable here.
                if (mayHoldRefs(*f->type)) {
                    error(cat(info.name, ".", key,
                              " is a computed property holding references; it cannot be set from a file"));
                    continue;
                }
                // The value is built apart and handed over in one piece. It starts from a newly
                // created value and not from the property's present one, so struct fields missing
                // in the file take the type's defaults.
                void* temp = f->type->create();
                // The setter is skipped if the value as a whole did not read. A single bad element
                // or struct field does not count as that, so the setter then receives the parts
                // that did read.
                if (readValue(*it, *f->type, temp, 0)) f->set(&c, temp);
                f->type->destroy(temp);
                continue;
            }
            // Plain fields are written in place, so a value that fails to read leaves what the
            // component already had.
            readValue(*it, *f->type, f->address(&c), 0);
        }
    }

    // -- values. Each reader leaves `dst` untouched on an error, except that arrays and
    // structs keep the parts that did read.

    bool readInteger(const json& v, int64_t lo, int64_t hi, int64_t& out) const {
        std::string want;
        // The shared reader fills `want` with the form it looked for, and expected() runs only
        // when the read failed.
        return valuejson::readInteger(v, lo, hi, out, want) || expected(want, v);
    }

    bool readFloat(const json& v, float& out) const {
        std::string want;
        return valuejson::readFloat(v, out, want) || expected(want, v);
    }

    /// [x, y] or more, up to maxN; missing components take `fill`.
    template <int N>
    bool readVector(const json& v, size_t minN, size_t maxN, float fill, glm::vec<N, float>& out,
                    const char* form) const {
        std::string want;
        return valuejson::readFloats(v, minN, maxN, fill, &out[0], form, want) || expected(want, v);
    }

    bool readRotation(const json& v, glm::quat& out) const {
        std::string want;
        return valuejson::readRotation(v, out, want) || expected(want, v);
    }

    bool readValue(const json& v, const TypeDesc& d, void* dst, int depth) {
        // Kinds with a reader in the table are finished here. The switch below handles those that
        // need this builder: its pointer, its queue of references or its recursion.
        if (const KindRow& row = kindRow(d.kind); row.fromJson) {
            std::string want;
            return row.fromJson(v, dst, want) || expected(want, v);
        }
        switch (d.kind) {
        case Kind::Enum:
            return readEnum(v, d, dst);
        case Kind::ObjectRef:
        case Kind::ComponentRef:
            if (v.is_null()) {
                refId(dst) = {};
                return true;
            }
            if (!v.is_string()) return expected("a path string or null", v);
            // Cleared at once, so a path that cannot be resolved leaves no reference and not the
            // one a prefab copy brought along.
            refId(dst) = {};
            // Only the text is checked here, so true means "queued" and not "found". A path that
            // leads nowhere is reported later by resolveRefs().
            refs_.push_back({dst, &d, v.get<std::string>(), pointer_});
            return true;
        case Kind::Asset:
            return readAsset(v, d, dst);
        case Kind::Array: {
            if (!v.is_array()) return expected("an array", v);
            if (depth >= maxValueDepth) {
                error(cat("values nested more than ", maxValueDepth, " deep; ignored"));
                return false;
            }
            if (!capCount(v)) return false;
            const TypeDesc& e = *d.element();
            // Start from fresh elements, so a broken one keeps the element type's default.
            d.resize(dst, 0);
            // An array in the file replaces the old one entirely: a prefab's list of three items
            // overridden with one entry ends up with one item.
            d.resize(dst, v.size());
            for (size_t i = 0; i < v.size(); ++i) {
                PointerStep at(pointer_, i);
                // The result is ignored on purpose. A bad element has reported itself and the
                // others are still read.
                readValue(v[i], e, d.at(dst, i), depth + 1);
            }
            return true;
        }
        case Kind::Struct: {
            const std::vector<FieldInfo>* fields = structFields(d.type);
            if (!fields) {
                error(cat(d.name, " has no registered fields; value ignored"));
                return false;
            }
            if (!v.is_object()) return expected(cat("an object of ", d.name, " fields"), v);
            if (depth >= maxValueDepth) {
                error(cat("values nested more than ", maxValueDepth, " deep; ignored"));
                return false;
            }
            // Unlike an array, a struct is updated in place: only the fields named in the file
            // change, and the rest keep their values.
            for (auto it = v.begin(); it != v.end(); ++it) {
                PointerStep step(pointer_, it.key());
                auto f = std::find_if(fields->begin(), fields->end(),
                                      [&](const FieldInfo& fi) { return fi.name == it.key(); });
                if (f == fields->end()) {
                    error(cat(d.name, " has no field ", dumpString(it.key()), "; ignored"));
                    continue;
                }
                readValue(*it, *f->type, f->address(dst), depth + 1);
            }
            return true;
        }
        default: // the kinds with a JSON form of their own are read above
            break;
        }
        return false;
    }

    bool readEnum(const json& v, const TypeDesc& d, void* dst) const {
        const EnumNames* names = enumNames(d.type);
        if (v.is_string()) {
            const std::string& s = v.get_ref<const std::string&>();
            // Names are compared exactly, including case. An unknown name falls through to the
            // message that lists the choices.
            if (names)
                for (auto& [n, value] : *names)
                    if (n == s) {
                        d.setEnum(dst, value);
                        return true;
                    }
        } else if (v.is_number()) {
            int64_t i = 0;
            // Any value in the range of int is taken, even one with no registered name. The writer
            // produces such numbers, so they have to read back.
            if (!readInteger(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), i))
                return false;
            d.setEnum(dst, int(i));
            return true;
        }
        // At most twelve names are listed, to keep the error line readable for large enums.
        std::string choices;
        if (names)
            for (size_t i = 0; i < names->size() && i < 12; ++i)
                choices += (i ? ", " : "") + (*names)[i].first;
        return expected(names ? cat("one of ", choices, " or a number")
                              : cat("a number (", d.name, " has no registered names)"),
                        v);
    }

    bool readAsset(const json& v, const TypeDesc& d, void* dst) const {
        if (v.is_null()) {
            // Null is an explicit "no asset". An empty string is refused below, so this is the
            // only way to clear the field.
            d.setAsset(dst, "");
            return true;
        }
        if (!v.is_string()) return expected("an asset path string or null", v);
        const std::string& path = v.get_ref<const std::string&>();
        // Asset paths stay inside the asset folder whatever a file says.
        bool escapes = path.empty() || path[0] == '/' || path.find('\\') != std::string::npos ||
                       path == ".." || path.rfind("../", 0) == 0 || path.find("/../") != std::string::npos ||
                       (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0);
        // ".." is looked for as a whole step: "../a.png", "a/../b.png" and "a/.." are refused,
        // while a name such as "..a.png" passes.
        if (escapes) return expected("a relative path under assets/", v);
        // A file that does not load is reported but still counts as read, so a property's setter
        // runs with the empty asset.
        if (!d.setAsset(dst, path)) error(cat("cannot load ", d.name, " ", dumpString(path), "; left empty"));
        return true;
    }

    // Fills in the references queued by readValue(). It must run after the last buildObject() and
    // before the objects leave the staging scene.
    void resolveRefs() {
        if (refs_.empty()) return;
        // Paths see only the roots that were built from this document, with everything below them.
        // Objects already in the target scene cannot be named.
        PathResolver resolver(roots_);
        std::string saved = pointer_;
        for (PendingRef& r : refs_) {
            // error() reads its place from pointer_, so the stored pointer is put there for each
            // reference and the old value is restored after the loop.
            pointer_ = r.pointer;
            std::string why;
            std::string_view path = r.path, typeName;
            // Only component references may carry a ":Type" ending. For an object reference a
            // colon is simply part of the name.
            if (r.type->kind == Kind::ComponentRef) splitComponentPath(r.path, path, typeName);
            GameObject* target = resolver.resolve(path, why);
            Object* found = nullptr;
            if (target)
                found = r.type->kind == Kind::ObjectRef ? static_cast<Object*>(target)
                                                        : pickComponent(*r.type, target, typeName, why);
            if (found)
                refId(r.address) = found->id();
            else
                error(cat("unresolved reference ", dumpString(r.path), ": ", why, "; left none"));
        }
        pointer_ = saved;
    }

    std::string source_;
    // Set for documents made from another format. When empty, error() uses the source name and the
    // JSON pointer.
    SceneIO::Locator where_;
    std::string pointer_;
    // Owns each object from its creation until run() hands it over. Whatever is left here, such as
    // a root that failed halfway, goes away with the builder.
    Scene staging_;
    // Does not own the objects. It is the root level for path lookups and also the result of
    // run().
    std::vector<GameObject*> roots_;
    std::vector<PendingRef> refs_;
};

// ---- writing -----------------------------------------------------------------------------

using valuejson::number;

constexpr size_t lineWidth = 100; // columns; a value that fits stays on one line

void printScalar(const ojson& j, std::string& out) {
    if (j.type() == ojson::value_t::number_float) {
        char buf[32];
        // Without a precision argument, to_chars writes the shortest digits that read back as the
        // same double: 0.1 stays "0.1" and 2.0 becomes "2". That is at most 24 characters, so the
        // buffer is large enough.
        auto res = std::to_chars(buf, buf + sizeof buf, j.get<double>());
        out.append(buf, res.ptr);
    } else if (j.is_string()) {
        out += dumpString(j.get_ref<const std::string&>());
    } else {
        out += j.dump();
    }
}

/// The one-line form of `j`, or false as soon as it would pass `limit` characters.
bool printInline(const ojson& j, std::string& out, size_t limit) {
    // `limit` is compared with the total size of `out`, not with the length of this value. On
    // false a partial text is left behind, which the caller has to cut off.
    if (j.is_object() || j.is_array()) {
        if (j.empty()) {
            out += j.is_object() ? "{}" : "[]";
            return out.size() <= limit;
        }
        out += j.is_object() ? "{ " : "[";
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!first) out += ", ";
            first = false;
            if (j.is_object()) {
                out += dumpString(it.key());
                out += ": ";
            }
            // Giving up at the first entry that passes the limit keeps a large tree from being
            // printed in full only to be thrown away.
            if (!printInline(it.value(), out, limit)) return false;
        }
        out += j.is_object() ? " }" : "]";
    } else {
        printScalar(j, out);
    }
    return out.size() <= limit;
}

/// Pretty form: a value that fits in the line stays on it, bigger ones open up one level.
void print(const ojson& j, std::string& out, size_t column, size_t indent, bool forceOpen = false) {
    if (!forceOpen) {
        size_t mark = out.size();
        // At column 30 the value may add 70 characters. Once the column reaches 100 nothing may be
        // added, so containers open up.
        if (printInline(j, out, mark + (lineWidth > column ? lineWidth - column : 0))) return;
        out.resize(mark);
    }
    // A scalar cannot be broken over lines, so a long string is written even if it passes the line
    // width.
    if (!j.is_object() && !j.is_array()) {
        printScalar(j, out);
        return;
    }
    bool object = j.is_object();
    out += object ? "{\n" : "[\n";
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!first) out += ",\n";
        first = false;
        out.append(indent + 2, ' ');
        // The position in `out` where this line begins, taken back before the indent just added.
        // The column passed on below is measured from here, so it includes the indent and the key.
        size_t lineStart = out.size() - (indent + 2);
        if (object) {
            out += dumpString(it.key());
            out += ": ";
        }
        // Lists of objects and components keep one entry per line, to read like a hierarchy.
        bool list = object && it.value().is_array() && !it.value().empty() &&
                    (it.key() == "children" || it.key() == "components");
        // Only the list itself is forced open. An entry that fits in the line, together with its
        // own children, still goes on a single line.
        print(it.value(), out, out.size() - lineStart, indent + 2, list);
    }
    out += '\n';
    out.append(indent, ' ');
    out += object ? '}' : ']';
}

/// A name a path can use as a step: not empty, no separators, not read as an index.
bool nameUsableInPath(const std::string& name) {
    // A '/' would split the step, a ':' could be taken for the start of a component type, and a
    // leading '[' for an index. step() writes the index for such names.
    return !name.empty() && name.find('/') == std::string::npos && name.find(':') == std::string::npos &&
           name.front() != '[';
}

// Builds an ordered JSON tree from the live objects and then prints it. Keys appear in the order
// they are set here, so the same objects give the same text. References become paths that
// PathResolver and pickComponent() lead back to the same target; those that cannot be expressed
// are written as null with an info line.
class Writer {
public:
    explicit Writer(const std::vector<const GameObject*>& roots) : roots_(roots) {
        for (size_t i = 0; i < roots.size(); ++i)
            rootIndex_.emplace(roots[i], i);
    }

    std::string run() {
        ojson objects = ojson::array();
        for (const GameObject* r : roots_)
            if (r) objects.push_back(object(*r));
        // Each root object starts on its own line, however small.
        std::string out = "{\n  \"objects\": ";
        if (objects.empty())
            out += "[]";
        else
            print(objects, out, 0, 2, true);
        out += "\n}\n";
        return out;
    }

private:
    // Leaves out what equals the value a new object starts with, to keep files short. Prefab
    // copies are written in full as plain objects: neither "prefab" nor "overrides" is ever
    // produced, so the link to the prefab file is not kept.
    ojson object(const GameObject& g) {
        ojson o = ojson::object();
        o["name"] = g.name;
        if (g.tag != "Untagged") o["tag"] = g.tag;
        if (g.layer != 0) o["layer"] = g.layer;
        if (!g.activeSelf()) o["active"] = false;
        const Transform& t = g.transform();
        // z is dropped when it is 0, the same value the reader fills in for a missing third
        // number.
        if (t.localPosition != glm::vec3(0.0f))
            o["position"] = vec(t.localPosition, t.localPosition.z == 0 ? 2 : 3);
        ojson rot = valuejson::rotation(t.localRotation);
        // The rotation comes back either as a single number or as an array. Only the number 0
        // means no rotation, and that is left out.
        if (!(rot.is_number() && rot.get<double>() == 0.0)) o["rotation"] = std::move(rot);
        glm::vec3 s = t.localScale;
        if (s != glm::vec3(1.0f)) {
            // (2, 2, 2) is written as 2, (2, 3, 1) as [2, 3] and (2, 3, 4) in full. Each form
            // reads back to the same scale.
            if (s.x == s.y && s.y == s.z)
                o["scale"] = number(s.x);
            else
                o["scale"] = vec(s, s.z == 1.0f ? 2 : 3);
        }
        ojson comps = ojson::array();
        // Starts at 1 to pass over the transform, which the keys above already cover and which the
        // reader refuses as a component.
        for (size_t i = 1; i < g.components().size(); ++i) {
            const Component& c = *g.components()[i];
            const TypeInfo* type = c.type();
            if (!type) {
                Log::info(cat("scene writer: ", g.name, ": component ", demangledName(typeid(c)),
                              " is not registered and was not written"));
                continue;
            }
            ojson entry = ojson::object();
            entry["type"] = type->name;
            if (!c.enabled()) entry["enabled"] = false;
            ojson fields = ojson::object();
            for (const FieldInfo& f : type->fields()) {
                // Statics belong to the type and not to this component, and a property is
                // computed, so neither is stored.
                if (f.isStatic() || f.isProperty()) continue;
                ojson value;
                // The cast is there because the registry hands out addresses for non-const
                // objects; the component is only read. On false the field is left out, and the
                // reader then leaves it at its default.
                if (valueJson(*f.type, f.address(const_cast<Component*>(&c)), value,
                              cat(g.name, ".", type->name, ".", f.name)))
                    fields[f.name] = std::move(value);
            }
            if (!fields.empty()) entry["fields"] = std::move(fields);
            comps.push_back(std::move(entry));
        }
        if (!comps.empty()) o["components"] = std::move(comps);
        if (t.childCount() > 0) {
            ojson children = ojson::array();
            for (int i = 0; i < t.childCount(); ++i)
                children.push_back(object(*t.getChild(i)->gameObject()));
            o["children"] = std::move(children);
        }
        return o;
    }

    static ojson vec(glm::vec3 v, int n) { return valuejson::floats(&v[0], n); }

    /// The value as JSON; false when it cannot be written at all (the field is left out).
    /// `where` names the value in info lines: "Object.Type.field[2]".
    bool valueJson(const TypeDesc& d, const void* p, ojson& out, const std::string& where) {
        void* mp = const_cast<void*>(p); // the registry's accessors take non-const pointers
        // Same split as in readValue(): kinds with a writer in the table are done here, and the
        // switch handles the rest.
        if (const KindRow& row = kindRow(d.kind); row.toJson) {
            bool notFinite = false;
            out = row.toJson(p, notFinite);
            if (notFinite) Log::info(cat("scene writer: ", where, " is not finite; written as 0"));
            return true;
        }
        switch (d.kind) {
        case Kind::Enum: {
            int v = d.getEnum(p);
            // If several names share a value, the first registered one is written. A value without
            // a name is written as a number, which readEnum() accepts.
            if (const EnumNames* names = enumNames(d.type))
                for (auto& [n, value] : *names)
                    if (value == v) {
                        out = n;
                        return true;
                    }
            out = v;
            return true;
        }
        case Kind::ObjectRef:
        case Kind::ComponentRef:
            out = reference(d, refId(p), where);
            return true;
        case Kind::Asset: {
            const std::string& path = d.assetPath(p);
            // An empty path becomes null because readAsset() refuses an empty string.
            out = path.empty() ? ojson(nullptr) : ojson(path);
            return true;
        }
        case Kind::Array: {
            out = ojson::array();
            const TypeDesc& e = *d.element();
            for (size_t i = 0, n = d.size(p); i < n; ++i) {
                ojson item;
                // An element that cannot be written still takes its place as null, so the ones
                // after it keep their index.
                if (!valueJson(e, d.at(mp, i), item, cat(where, "[", i, "]"))) item = nullptr;
                out.push_back(std::move(item));
            }
            return true;
        }
        case Kind::Struct: {
            const std::vector<FieldInfo>* fields = structFields(d.type);
            if (!fields) {
                Log::info(
                    cat("scene writer: ", where, ": ", d.name, " has no registered fields; not written"));
                return false;
            }
            out = ojson::object();
            for (const FieldInfo& f : *fields) {
                ojson item;
                if (valueJson(*f.type, f.address(mp), item, cat(where, ".", f.name)))
                    out[f.name] = std::move(item);
            }
            return true;
        }
        default: // the kinds with a JSON form of their own are written above
            break;
        }
        return false;
    }

    // Returns the path text, or null. An id that no longer names an object gives null without a
    // message, while a live target that cannot be reached by a path is logged.
    ojson reference(const TypeDesc& d, ObjectId id, const std::string& where) {
        Object* target = ObjectTable::find(id);
        if (!target) return nullptr;
        const GameObject* go = nullptr;
        const Component* comp = nullptr;
        if (d.kind == Kind::ObjectRef)
            go = dynamic_cast<const GameObject*>(target);
        else if ((comp = dynamic_cast<const Component*>(target)))
            go = comp->gameObject();
        std::string path;
        if (!go || !pathOf(go, path)) {
            Log::info(cat("scene writer: ", where, " refers to ",
                          go ? dumpString(go->name) : std::string("an object"),
                          " outside the written objects; written as null"));
            return nullptr;
        }
        if (!comp) return path;
        // A plain path is enough if the field's own choice on that object is this very component.
        if (d.pick && d.pick(go) == comp) return path;
        // Not the first of the field's type: name the component's own type, if that reaches it.
        std::string why;
        if (comp->type()) {
            std::string typeName = comp->type()->name;
            // Asks the reader's own lookup whether "path:Type" leads back here. With two
            // components of one type on the object the second fails this test, and null is written
            // in place of a reference to the wrong one.
            if (pickComponent(d, const_cast<GameObject*>(go), typeName, why) == comp)
                return path + ":" + typeName;
        }
        Log::info(cat("scene writer: ", where, " refers to a component on ", dumpString(go->name),
                      " that a path cannot single out; written as null"));
        return nullptr;
    }

    /// The path of `go` from the written roots, or false if it is not under one of them.
    bool pathOf(const GameObject* go, std::string& path) {
        std::vector<std::string> steps;
        for (const GameObject* g = go; g;) {
            // Stops at the first written root on the way up, even if it has a parent of its own,
            // because the file's paths start there.
            if (auto it = rootIndex_.find(g); it != rootIndex_.end()) {
                steps.push_back(step(g->name, nullptr, it->second));
                break;
            }
            const Transform* parent = g->transform().parent();
            if (!parent) return false;
            steps.push_back(step(g->name, parent, size_t(g->transform().siblingIndex())));
            // Steps are collected from the object upwards and joined in reverse: Cloth, Flag,
            // Castle becomes "/Castle/Flag/Cloth". Reaching the top without meeting a written root
            // means the object is not in the file.
            g = parent->gameObject();
        }
        path.clear();
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
            path += "/" + *it;
        return true;
    }

    std::string step(const std::string& name, const Transform* parent, size_t index) {
        auto [it, fresh] = nameCounts_.try_emplace(parent);
        // Names are counted once for each parent, with null as the key for the roots, so many
        // references into a wide level do not scan it again each time. The hierarchy must not
        // change while the writer is in use.
        if (fresh) {
            if (parent)
                for (int i = 0; i < parent->childCount(); ++i)
                    ++it->second[parent->getChild(i)->gameObject()->name];
            else
                for (const GameObject* r : roots_)
                    if (r) ++it->second[r->name];
        }
        // The reader takes the first match for a name, so a name is used only if no sibling shares
        // it. Two children called "Lamp" at 0 and 2 are written as "[0]" and "[2]".
        if (nameUsableInPath(name) && it->second[name] == 1) return name;
        return cat("[", index, "]");
    }

    const std::vector<const GameObject*>& roots_;
    std::unordered_map<const GameObject*, size_t> rootIndex_;
    std::unordered_map<const Transform*, std::unordered_map<std::string, int>> nameCounts_;
};

/// "line L, column C" of a byte offset (1-based, as the JSON parser counts read characters).
std::string lineAndColumn(const std::string& text, size_t byte) {
    size_t pos = byte == 0 ? 0 : std::min(byte - 1, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < pos; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return cat("line ", line, ", column ", pos - lineStart + 1);
}

} // namespace

namespace SceneIO {

// Returns the document, or null with `error` set. It checks only the outline, so that later code
// finds an "objects" array; what is inside the objects is checked while building. It touches no
// scene.
std::shared_ptr<Parsed> parseText(const std::string& text, const std::string& sourceName,
                                  std::string& error) {
    error.clear();
    try {
        auto parsed = std::make_shared<Parsed>();
        parsed->source = sourceName;
        // Nesting is measured on the raw text, before the parser builds a tree that later steps
        // walk by recursion.
        if (std::string deep = jsonDepthError(text); !deep.empty()) {
            error = cat(sourceName, ": ", deep);
            return nullptr;
        }
        try {
            parsed->doc = json::parse(text);
        } catch (const json::parse_error& e) {
            // The library's text already has a position; ours counts lines the same for every caller.
            std::string what = e.what();
            size_t col = what.find("column ");
            size_t colon = col == std::string::npos ? std::string::npos : what.find(": ", col);
            if (colon != std::string::npos) what = what.substr(colon + 2);
            error = cat(sourceName, ": ", lineAndColumn(text, e.byte), ": ", what);
            return nullptr;
        }
        const json& doc = parsed->doc;
        auto objects = doc.is_object() ? doc.find("objects") : doc.end();
        if (!doc.is_object() || objects == doc.end()) {
            error = cat(sourceName, ": the top level must be an object with an \"objects\" array");
            return nullptr;
        }
        if (!objects->is_array()) {
            error = cat(sourceName, ": /objects: expected an array of objects, found ", describe(*objects));
            return nullptr;
        }
        return parsed;
    } catch (const std::exception& e) {
        error = cat(sourceName, ": cannot read (", e.what(), ")");
        return nullptr;
    }
}

std::shared_ptr<Parsed> parseFile(const std::string& path, std::string& error) {
    std::string name = resourceName(path);
    std::string text, why;
    // `why` begins with the full path. Skipping that many characters leaves the reason, which is
    // put behind the short name; the min() keeps substr() from throwing if the text is shorter
    // than the path.
    if (!AssetFile::read(path, text, why, maxFileBytes)) {
        // The reader names the full path; the resource name is what a level maker knows.
        error = cat(name, why.substr(std::min(why.size(), path.size())));
        return nullptr;
    }
    return parseText(text, name, error);
}

// Returns the built roots, which belong to `scene` and not to the caller. The list is empty if the
// document as a whole could not be used, and it may be shorter than the file's list when single
// objects were skipped.
std::vector<GameObject*> build(const Parsed& parsed, Scene& scene) {
    Builder builder(parsed.source, parsed.where);
    try {
        return builder.run(parsed.doc, scene);
    } catch (const std::exception& e) {
        Log::error(cat(parsed.source, ": cannot build (", e.what(), ")"));
        return {};
    }
}

std::string write(const std::vector<const GameObject*>& roots) {
    Writer writer(roots);
    return writer.run();
}

bool writeFile(const std::string& path, const std::vector<const GameObject*>& roots) {
    // The whole text is made in memory first, so a problem while writing the objects cannot touch
    // any file.
    std::string text = write(roots);
    // Written beside and renamed over, so a crash never leaves half a file.
    std::string temp = path + ".tmp";
    {
        // Binary mode keeps line ends as "\n" on every platform. The block closes the stream
        // before the file is renamed below.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        // The flush is part of the test because buffered data may only fail when it reaches the
        // disk, for example when the disk is full. The temporary file is then removed and the
        // existing file stays as it was.
        if (!out || !out.write(text.data(), std::streamsize(text.size())) || !out.flush()) {
            Log::error(cat("scene writer: cannot write ", path, " (", std::strerror(errno), ")"));
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        Log::error(cat("scene writer: cannot replace ", path, " (", std::strerror(errno), ")"));
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace SceneIO
