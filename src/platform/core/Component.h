#pragma once

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

#include <string>
#include <typeinfo>
#include <vector>

class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;

/// Base of every behaviour attached to a game object. Override only the callbacks you use;
/// the engine calls them in the order its frame gives (see Engine.h).
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    /// The reflected type of this component, or null for an unregistered type.
    const TypeInfo* type() const { return type_; }

    bool enabled() const { return enabled_; }
    /// Switches the component on or off; onEnable / onDisable follow when its object is active.
    void setEnabled(bool on);
    /// Enabled and on an object active in the hierarchy: the component is receiving callbacks.
    bool isActiveAndEnabled() const { return live_; }

    // Engine callbacks, in the order the engine calls them.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(Collision&) {}
    virtual void onCollisionStay(Collision&) {}
    virtual void onCollisionExit(Collision&) {}

    /// Runs `routine` up to its first wait and keeps it going every frame after.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    template <class T>
    T* getComponent() const;

private:
    friend class GameObject;
    friend class Engine;
    friend class Scene;

    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool live_ = false;     // onEnable has run and onDisable has not
    bool awoken_ = false;
    bool started_ = false;
    bool destroying_ = false;
    int liveIndex_ = -1;    // position in the engine's list of live components
    const std::type_info* registeredAs_ = nullptr;
    size_t typeIndex_ = 0;  // position in the engine's list of components of its type  // the dynamic type, which a destructor can no longer ask for
};
