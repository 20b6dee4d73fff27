#pragma once
// A body that physics moves: dynamic (gravity, forces, contacts) or kinematic (moved only by its
// velocity or by script). Colliders on its object and on descendants without a body of their own
// move with it. Its transform is written after each fixed step; moving the transform by script
// teleports the body (and wakes it). Field changes take effect at the next fixed step. Switched off
// (setEnabled(false)) it is as if removed: its colliders fall back to an ancestor's body or become
// static scenery until it is switched on again.

#include "platform/core/Component.h"

#include <glm/vec2.hpp>

struct PhysicsBody;

enum class ForceMode {
    Force,          // newtons, spread over the next step
    Impulse,        // newton-seconds, at once
    VelocityChange, // m/s, at once, whatever the mass
    Acceleration,   // m/s², over the next step, whatever the mass
};

class Rigidbody : public Component {
public:
    float mass = 1;            // kg
    float drag = 0;            // linear damping, 1/s
    float angularDrag = 0.05f; // angular damping, 1/s
    bool useGravity = true;
    float gravityScale = 1;       // multiplies the world gravity while useGravity is on
    bool isKinematic = false;     // moved only by velocity or by script; pushes dynamic bodies
    bool freezePositionX = false; // physics never moves it along x (script still may)
    bool freezePositionY = false;
    bool freezeRotation = false;
    bool detectCollisions = true; // off: no contacts, no trigger notices, not hit by queries

    ~Rigidbody() override;
    void onEnable() override;
    void onDisable() override;

    /// Linear velocity in m/s.
    glm::vec2 velocity() const;
    void setVelocity(glm::vec2 v);
    /// Angular velocity about z in degrees per second (positive turns counter-clockwise).
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);
    /// Pushes the body through its centre of mass; see ForceMode for units.
    void addForce(glm::vec2 force, ForceMode mode = ForceMode::Force);
    /// Turns the body about z: N·m for Force, N·m·s for Impulse, degrees/s for VelocityChange.
    void addTorque(float torque, ForceMode mode = ForceMode::Force);

    /// The body's position and z rotation (degrees) as physics last left them.
    glm::vec2 position() const;
    float rotation() const;
    /// Resting bodies sleep (cost nothing) until touched, moved or woken.
    bool isSleeping() const;
    void wakeUp();
    void sleep();

private:
    friend class PhysicsWorld;
    PhysicsBody* rec_ = nullptr;      // the physics world's record while the body is live
    glm::vec2 pendingVelocity_{0.0f}; // set before the body exists; applied when it does
    float pendingAngular_ = 0;        // rad/s
};
