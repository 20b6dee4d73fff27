// Instantiate: copies a subtree through the reflection registry, then points every reference
// that reached inside the original subtree at the matching part of the copy.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/reflect/Reflect.h"
#include "platform/reflect/ValueKinds.h"

#include <unordered_map>

namespace {

struct IdHash {
    size_t operator()(ObjectId id) const { return (size_t(id.slot) << 32) ^ id.generation; }
};
using Remap = std::unordered_map<ObjectId, ObjectId, IdHash>;

// Walks a value by its type description and rewrites ids in place, going down through arrays and
// structs. An id that is not in the map stays as it is, so a reference to something outside the
// copied subtree still points at the same target as the original's.
void remapRefs(const TypeDesc& d, void* value, const Remap& remap) {
    switch (d.kind) {
    case Kind::ObjectRef:
    case Kind::ComponentRef: {
        // Every Ref<T> is laid out as one ObjectId.
        auto* id = static_cast<ObjectId*>(value);
        if (auto it = remap.find(*id); it != remap.end()) *id = it->second;
        break;
    }
    case Kind::Array: {
        const TypeDesc& e = *d.element();
        if (!mayHoldRefs(e)) break;
        for (size_t i = 0, n = d.size(value); i < n; ++i) remapRefs(e, d.at(value, i), remap);
        break;
    }
    case Kind::Struct:
        if (auto* fields = structFields(d.type))
            for (auto& f : *fields)
                if (mayHoldRefs(*f.type)) remapRefs(*f.type, f.address(value), remap);
        break;
    default: break;
    }
}

struct Pair {
    const Component* from;
    Component* to;
};

// Copies one object without its children. Components are created but their fields are not filled
// in here: each original and its copy go into `pairs`, because `remap` is complete only when the
// whole subtree has been built.
std::unique_ptr<GameObject> cloneTree(const GameObject& src, Remap& remap, std::vector<Pair>& pairs) {
    auto copy = std::make_unique<GameObject>(src.name);
    copy->tag = src.tag;
    copy->layer = src.layer;
    // Inactive until placed; the original's own flag is set after.
    remap[src.id()] = copy->id();
    const Transform& st = src.transform();
    Transform& dt = copy->transform();
    dt.localPosition = st.localPosition;
    dt.localRotation = st.localRotation;
    dt.localScale = st.localScale;
    remap[st.id()] = dt.id();

    const auto& comps = src.components();
    // The Transform was copied by hand above, so the loop starts past entry 0.
    for (size_t i = 1; i < comps.size(); ++i) {
        const Component* c = comps[i].get();
        const TypeInfo* type = c->type();
        if (!type || !type->create) {
            Log::error(cat("instantiate: ", src.name, ": component ", demangledName(typeid(*c)),
                           " is not registered and was not copied"));
            // The skipped component gets no entry in `remap`, so references to it from elsewhere
            // in the copy keep pointing at the original's component.
            continue;
        }
        std::unique_ptr<Component> fresh = type->create();
        fresh->setEnabled(c->enabled());
        remap[c->id()] = fresh->id();
        Component* raw = copy->attach(std::move(fresh));
        pairs.push_back({c, raw});
    }
    return copy;
}

}  // namespace

GameObject* Engine::instantiate(const GameObject* original, Transform* parent) {
    return instantiateImpl(original, parent, nullptr, nullptr);
}

GameObject* Engine::instantiate(const GameObject* original, glm::vec3 position, glm::quat rotation, Transform* parent) {
    return instantiateImpl(original, parent, &position, &rotation);
}

// A null position or rotation keeps the local value copied from the original, which then applies
// relative to the new parent.
GameObject* Engine::instantiateImpl(const GameObject* original, Transform* parent, const glm::vec3* position,
                                    const glm::quat* rotation) {
    if (!original) {
        Log::error("instantiate: the original is none");
        return nullptr;
    }
    Scene* target = parent ? parent->gameObject()->scene() : activeScene_;
    // Copies never go into a scene that holds templates through its parent; the active scene takes
    // them instead.
    if (!target || target->holdsTemplates()) target = activeScene_;
    GameObject* root = cloneInto(original, *target, parent);
    // Placed before waking, so awake and onEnable see the final position.
    if (position) root->transform().setPosition(*position);
    if (rotation) root->transform().setRotation(*rotation);
    awakeAndEnable(root);
    return root;
}

// Works in passes: build all objects, copy and remap fields, set the active flags, then hand the
// objects to the scene and link the root. Nothing is woken here; instantiateImpl does that once
// the root is placed.
GameObject* Engine::cloneInto(const GameObject* original, Scene& scene, Transform* parent) {
    if (!original) {
        Log::error("instantiate: the original is none");
        return nullptr;
    }
    Remap remap;
    std::vector<Pair> pairs;
    std::vector<std::unique_ptr<GameObject>> made;
    std::vector<std::pair<const GameObject*, GameObject*>> objects;

    // Build the copy's hierarchy, detached from any scene.
    auto build = [&](auto& self, const GameObject& src, Transform* copyParent) -> GameObject* {
        // Parents come before their children: for A with children B and C, and D under B, the
        // order is A, B, D, C.
        std::unique_ptr<GameObject> copy = cloneTree(src, remap, pairs);
        GameObject* raw = copy.get();
        if (copyParent) {
            raw->transform().parent_ = copyParent;
            copyParent->children_.push_back(&raw->transform());
        }
        made.push_back(std::move(copy));
        objects.push_back({&src, raw});
        const Transform& st = src.transform();
        for (int i = 0; i < st.childCount(); ++i) self(self, *st.getChild(i)->gameObject(), &raw->transform());
        return raw;
    };
    GameObject* root = build(build, *original, nullptr);

    // Needs its own pass, since a field may refer to an object built later. If a component on A
    // refers to child C, C's new id is in `remap` only after the build has reached C.
    for (const Pair& p : pairs) {
        for (const FieldInfo& f : p.from->type()->fields()) {
            if (f.isProperty() || f.isStatic()) continue;
            void* dst = f.address(p.to);
            // The copy brings over the original's ids, so remapping has to follow it and work on
            // the destination, leaving the original untouched.
            f.type->copy(dst, f.address(const_cast<Component*>(p.from)));
            if (mayHoldRefs(*f.type)) remapRefs(*f.type, dst, remap);
        }
    }
    for (auto& [src, copy] : objects) copy->activeSelf_ = src->activeSelf();

    // Ownership moves to the scene here; `root` is a plain pointer and is still used below.
    for (auto& m : made) scene.adopt(std::move(m));
    // Only the root still needs a link, as the build joined the rest. Doing it after the build
    // also means that an object cloned under itself does not meet its own copy while its children
    // are being walked.
    if (parent) {
        root->transform().parent_ = parent;
        parent->children_.push_back(&root->transform());
    } else {
        scene.addRoot(root);
    }
    return root;
}
