#pragma once
// The physics module: one Box2D world per engine, stepped after each fixedUpdate, then the trigger
// and contact notices of that step. Installed into every engine through the module registry with
// the project's gravity; tests install it by hand.

#include "platform/core/Engine.h"

#include <glm/vec2.hpp>
#include <memory>

class PhysicsWorld;
class PhysicsDebugSource;

class PhysicsSystem final : public EngineSystem {
public:
    /// Adds physics to `engine`; gravity in m/s².
    static PhysicsSystem& install(Engine& engine, glm::vec2 gravity = {0.0f, -30.0f});
    /// The current engine's physics, or null when it has none.
    static PhysicsSystem* current();

    explicit PhysicsSystem(glm::vec2 gravity);
    ~PhysicsSystem() override;

    void fixedStep(float dt) override;

    PhysicsWorld& world() { return *world_; }
    /// Collider outlines over the world, drawn by the renderer when it is installed.
    void setDebugDraw(bool on);
    bool debugDraw() const { return debugSource_ != nullptr; }
    /// Bodies in the world (static collider bodies included) and touching solid contacts, for tests.
    int bodyCount() const;
    int contactCount() const;

private:
    std::unique_ptr<PhysicsWorld> world_;
    std::unique_ptr<PhysicsDebugSource> debugSource_;
};
