/*
 * Carries script-side reads and pushes over to the Box2D body behind a component, and registers
 * the component's fields for reflection. Enabling and disabling hand the object to the current
 * PhysicsWorld. The accessors look the body up afresh through bodyOf; while there is none,
 * velocities are kept in the pending members, position and rotation come from the transform, and
 * forces are dropped. Angles are degrees for callers and radians for Box2D.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflect/Reflect.h"

#include <cassert>

namespace {
constexpr float degPerRad = 57.2957795f;

// Null when the world has no record for rb, and callers branch on that. The assert covers plain
// reads too, so in debug builds even velocity() stops if called from a contact callback during a
// step.
b2Body* bodyOf(const Rigidbody& rb) {
    PhysicsBody* b = PhysicsWorld::record(rb);
    if (!b) return nullptr;
    assert(!b->body->GetWorld()->IsLocked() && "a body changed while Box2D steps");
    return b->body;
}
} // namespace

// The numbers must follow the declaration order of ForceMode, because setEnum casts the int
// straight to the enum.
REFLECT_ENUM(ForceMode, {{"Force", 0}, {"Impulse", 1}, {"VelocityChange", 2}, {"Acceleration", 3}});

REFLECT_COMPONENT(Rigidbody) {
    t.field("mass", &Rigidbody::mass);
    t.field("drag", &Rigidbody::drag);
    t.field("angularDrag", &Rigidbody::angularDrag);
    t.field("useGravity", &Rigidbody::useGravity);
    t.field("gravityScale", &Rigidbody::gravityScale);
    t.field("isKinematic", &Rigidbody::isKinematic);
    t.field("freezePositionX", &Rigidbody::freezePositionX);
    t.field("freezePositionY", &Rigidbody::freezePositionY);
    t.field("freezeRotation", &Rigidbody::freezeRotation);
    t.field("detectCollisions", &Rigidbody::detectCollisions);
    // A property, since the live value sits in the Box2D body and not in a member whose address
    // could be handed out.
    t.property<glm::vec2>(
        "velocity", [](const Rigidbody& r) { return r.velocity(); },
        [](Rigidbody& r, const glm::vec2& v) { r.setVelocity(v); });
    t.handler("wakeUp", &Rigidbody::wakeUp);
    t.handler("sleep", &Rigidbody::sleep);
}

Rigidbody::~Rigidbody() = default;

void Rigidbody::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->rigidbodyEnabled(*this);
}

void Rigidbody::onDisable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->rigidbodyDisabled(*this);
}

glm::vec2 Rigidbody::velocity() const {
    b2Body* b = bodyOf(*this);
    if (!b) return pendingVelocity_;
    b2Vec2 v = b->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody::setVelocity(glm::vec2 v) {
    if (b2Body* b = bodyOf(*this))
        b->SetLinearVelocity(b2Vec2(v.x, v.y));
    else
        pendingVelocity_ = v;
}

float Rigidbody::angularVelocity() const {
    b2Body* b = bodyOf(*this);
    return (b ? b->GetAngularVelocity() : pendingAngular_) * degPerRad;
}

void Rigidbody::setAngularVelocity(float degreesPerSecond) {
    // 180 degrees/s becomes about 3.14 rad/s; the pending value is kept in radians too, so
    // angularVelocity() can convert either source alike.
    float w = degreesPerSecond / degPerRad;
    if (b2Body* b = bodyOf(*this))
        b->SetAngularVelocity(w);
    else
        pendingAngular_ = w;
}

void Rigidbody::addForce(glm::vec2 force, ForceMode mode) {
    b2Body* b = bodyOf(*this);
    if (!b || b->GetType() != b2_dynamicBody) return; // kinematic bodies ignore forces
    b2Vec2 f(force.x, force.y);
    switch (mode) {
    case ForceMode::Force:
        b->ApplyForceToCenter(f, true);
        break;
    case ForceMode::Acceleration:
        // Force = mass × acceleration: 3 m/s² on a 2 kg body applies 6 N.
        b->ApplyForceToCenter(b->GetMass() * f, true);
        break;
    case ForceMode::Impulse:
        b->ApplyLinearImpulseToCenter(f, true);
        break;
    case ForceMode::VelocityChange:
        b->SetLinearVelocity(b->GetLinearVelocity() + f);
        break;
    }
}

void Rigidbody::addTorque(float torque, ForceMode mode) {
    b2Body* b = bodyOf(*this);
    if (!b || b->GetType() != b2_dynamicBody) return;
    switch (mode) {
    case ForceMode::Force:
        b->ApplyTorque(torque, true);
        break;
    case ForceMode::Acceleration:
        // The torque argument is in degrees/s² here, so it is turned into radians before being
        // scaled by the inertia.
        b->ApplyTorque(b->GetInertia() * torque / degPerRad, true);
        break;
    case ForceMode::Impulse:
        b->ApplyAngularImpulse(torque, true);
        break;
    case ForceMode::VelocityChange:
        b->SetAngularVelocity(b->GetAngularVelocity() + torque / degPerRad);
        break;
    }
}

glm::vec2 Rigidbody::position() const {
    // This is the body's origin, which can differ from its centre of mass.
    if (b2Body* b = bodyOf(*this)) return {b->GetPosition().x, b->GetPosition().y};
    glm::vec3 p = transform()->position();
    return {p.x, p.y};
}

float Rigidbody::rotation() const {
    // Box2D does not wrap the angle, so two full turns read as 720.
    if (b2Body* b = bodyOf(*this)) return b->GetAngle() * degPerRad;
    return twistZ(transform()->rotation()) * degPerRad;
}

bool Rigidbody::isSleeping() const {
    b2Body* b = bodyOf(*this);
    return b && !b->IsAwake();
}

void Rigidbody::wakeUp() {
    if (b2Body* b = bodyOf(*this)) b->SetAwake(true);
}

void Rigidbody::sleep() {
    // Box2D also zeroes the velocities and pending forces of a body put to sleep, so waking it
    // does not resume the old motion.
    if (b2Body* b = bodyOf(*this)) b->SetAwake(false);
}
