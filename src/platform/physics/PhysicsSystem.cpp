/*
 * Connects a PhysicsWorld to the engine and forwards fixed steps and counts to it. The registered
 * module calls install(), which reuses a system the engine already has or adds one and enrols the
 * components that are already active. The constructor and destructor maintain the pointer through
 * which PhysicsWorld::current() reaches the world.
 */
#include "platform/physics/PhysicsSystem.h"

#include "platform/core/Log.h"
#include "platform/core/Modules.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CircleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsDebugDraw.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <cassert>

namespace {
PhysicsSystem* currentSystem = nullptr;
// The value is unused; initialising it is what registers the module.
[[maybe_unused]] const bool installed =
    registerModule("physics", Phase::Physics, [](Engine& engine, const AppConfig& config) {
        PhysicsSystem::install(engine, config.gravity);
        Physics::setDebugDraw(config.physicsDebug);
    });
} // namespace

PhysicsSystem& PhysicsSystem::install(Engine& engine, glm::vec2 gravity) {
    if (PhysicsSystem* existing = engine.system<PhysicsSystem>()) {
        existing->world().setGravity(gravity);
        return *existing;
    }
    PhysicsSystem* s = engine.addSystem(std::make_unique<PhysicsSystem>(gravity));
    // Objects made before physics arrived join it now: bodies first, so colliders find them.
    for (auto type : {std::type_index(typeid(Rigidbody)), std::type_index(typeid(BoxCollider)),
                      std::type_index(typeid(CircleCollider)), std::type_index(typeid(CapsuleCollider))})
        for (Component* c : engine.componentsOfType(type)) {
            // Disabled components are left out here and join through their own onEnable.
            if (!c->isActiveAndEnabled()) continue;
            if (auto* rb = dynamic_cast<Rigidbody*>(c))
                s->world().rigidbodyEnabled(*rb);
            else
                s->world().colliderEnabled(*static_cast<Collider*>(c));
        }
    return *s;
}

PhysicsSystem* PhysicsSystem::current() {
    return currentSystem;
}

PhysicsSystem::PhysicsSystem(glm::vec2 gravity) : world_(std::make_unique<PhysicsWorld>(gravity)) {
    assert(!currentSystem && "one physics system at a time");
    currentSystem = this;
}

PhysicsSystem::~PhysicsSystem() {
    setDebugDraw(false);
    // Destroying the world clears the record pointers in components that outlive it.
    world_.reset();
    // The check leaves the pointer alone if another system has since taken it over.
    if (currentSystem == this) currentSystem = nullptr;
}

void PhysicsSystem::fixedStep(float dt) {
    world_->step(dt);
}

int PhysicsSystem::bodyCount() const {
    return world_->bodyCount();
}
int PhysicsSystem::contactCount() const {
    return world_->touchingContactCount();
}
