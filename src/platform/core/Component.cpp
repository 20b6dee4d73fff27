/*
 * Ties a component to the engine: switching it on or off, its routines and its deletion are handed
 * to Engine, while name and transform come from its game object and fall back to empty or null
 * without one.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

#include <cassert>

Component::~Component() {
    assert(!live_ && "component deleted while it was receiving callbacks");
    // Takes it off the engine's per-type list, which holds raw pointers.
    if (Engine::exists()) Engine::current().unregisterComponentForDelete(this);
}

Transform* Component::transform() const { return gameObject_ ? &gameObject_->transform() : nullptr; }

const std::string& Component::name() const {
    static const std::string none;
    return gameObject_ ? gameObject_->name : none;
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (gameObject_ && Engine::exists()) Engine::current().refreshComponent(this);
}

RoutineHandle Component::startRoutine(Routine routine) { return Engine::current().startRoutine(this, std::move(routine)); }
void Component::stopRoutine(RoutineHandle handle) { Engine::current().stopRoutine(this, handle); }
void Component::stopAllRoutines() { Engine::current().stopAllRoutines(this); }
