/*
 * Builds game objects around a transform attached first, and keeps each object's effective active
 * state in step with its own flag, its parent and its scene. Changes to that state go through
 * refreshActive, which updates this object's components through the engine and then walks down the
 * transform tree.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/reflect/Reflect.h"

#include <cassert>

GameObject::GameObject(std::string objectName) : name(std::move(objectName)) {
    auto t = std::make_unique<Transform>();
    // The raw pointer is taken before the move; components_ owns the transform from then on.
    transform_ = t.get();
    attach(std::move(t));
}

GameObject::~GameObject() {
    // Components go in reverse order of addition; the transform last.
    while (!components_.empty()) components_.pop_back();
}

Component* GameObject::attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    assert(c && c->gameObject_ == nullptr && "component attached twice");
    c->gameObject_ = this;
    // typeid on the dereferenced pointer gives the most derived type, so components made elsewhere
    // are recognised too.
    if (!c->type_) c->type_ = Registry::byType(typeid(*c));
    components_.push_back(std::move(component));
    if (Engine::exists()) {
        Engine::current().componentAttached(c);
        if (activeInHierarchy_) Engine::current().refreshComponent(c);
    }
    return c;
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    Transform* p = transform_->parent();
    // A root has no parent to hold it back, so it counts as having an active one.
    refreshActive(p ? p->gameObject()->activeInHierarchy_ : true);
}

void GameObject::refreshActive(bool parentActive) {
    bool now = activeSelf_ && parentActive && scene_ && !scene_->holdsTemplates() && !destroyPending_;
    // Children depend on this object only through this value, so when it stays the same the whole
    // subtree can be skipped.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (Engine::exists()) {
        // Index loop: a callback may add components to this object.
        for (size_t i = 0; i < components_.size(); ++i) Engine::current().refreshComponent(components_[i].get());
    }
    for (size_t i = 0; i < transform_->children_.size(); ++i)
        transform_->children_[i]->gameObject()->refreshActive(activeInHierarchy_);
}

GameObject* GameObject::Find(const std::string& objectName) { return Engine::current().find(objectName); }
GameObject* GameObject::FindWithTag(const std::string& t) { return Engine::current().findWithTag(t); }
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& t) {
    return Engine::current().findAllWithTag(t);
}
