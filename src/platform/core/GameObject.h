#pragma once

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

#include <memory>
#include <string>
#include <vector>

class Scene;

/// A scene object: a name, a tag, a layer, an active flag, a transform and components.
class GameObject : public Object {
public:
    std::string name;
    std::string tag = "Untagged";
    static constexpr int defaultLayer = 0;
    int layer = defaultLayer;  // 0..31, physics layers

    explicit GameObject(std::string objectName = "GameObject");
    ~GameObject() override;

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activates or deactivates this object; onEnable / onDisable cascade through its children.
    void setActive(bool on);
    bool compareTag(const std::string& t) const { return tag == t; }

    /// Every component, the transform first.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// This object's first T, or its descendants' in depth-first order.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;

    template <class T>
    T* addComponent() {
        auto owned = std::make_unique<T>();
        T* raw = owned.get();
        attach(std::move(owned));
        return raw;
    }
    /// Adds a component made elsewhere (by the reflection registry, for one).
    Component* attach(std::unique_ptr<Component> component);

    /// The first active object of that name in any loaded scene, or null.
    static GameObject* Find(const std::string& name);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

private:
    friend class Engine;
    friend class Transform;
    friend class Scene;

    void refreshActive(bool parentActive);

    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // true once placed in a loaded scene and active up the chain
    bool destroyPending_ = false;
    size_t sceneIndex_ = 0;           // position in the owning scene's object list
};

template <class T>
T* Component::getComponent() const {
    return gameObject_ ? gameObject_->getComponent<T>() : nullptr;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && scene_) return nullptr;
    if (T* own = getComponent<T>()) return own;
    for (int i = 0; i < transform_->childCount(); ++i) {
        GameObject& child = transform_->getChild(i)->gameObject_ref();
        if (!includeInactive && !child.activeSelf()) continue;
        if (T* found = child.getComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    auto visit = [&](auto& self, const GameObject& o) -> void {
        if (!includeInactive && !o.activeSelf()) return;
        for (auto* c : o.getComponents<T>()) out.push_back(c);
        for (int i = 0; i < o.transform().childCount(); ++i) self(self, o.transform().getChild(i)->gameObject_ref());
    };
    visit(visit, *this);
    return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (T* found = t->gameObject_ref().getComponent<T>()) return found;
    return nullptr;
}
