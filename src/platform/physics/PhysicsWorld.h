#pragma once
// Inside the physics module only: the Box2D world and the records that tie components to it.
// Game code uses Rigidbody, the colliders and Physics; nothing here is part of that surface.
//
// Each fixed step:
//   sync      pending colliders find their body; Rigidbody fields, collider shapes and layers that
//             changed are applied; transforms moved by script teleport their bodies
//   step      Box2D; solid contacts are counted per collider pair by the contact listener
//   write     dynamic and moving kinematic bodies write their pose into their transforms
//   triggers  every trigger's overlaps, found through the broad phase (Box2D makes no contact
//             unless one body is dynamic, and a trigger must also see static and kinematic colliders)
//   notices   exits, then enters, then stays, to both sides
// Game code runs only in the notices, after Box2D has returned, so the world is never locked while
// it runs; a collider switched off there (or anywhere) ends its pairs at once with exit notices.

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

#include <box2d/box2d.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat2x2.hpp>
#include <glm/vec2.hpp>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Rigidbody;
class Transform;
struct TypeInfo;
struct PhysicsBody;

/// What a collider's fixtures were built from; a difference rebuilds them.
struct ShapeSignature {
    ColliderKind kind = ColliderKind::Box;
    glm::vec2 size{0.0f}, offset{0.0f};
    float radius = 0;
    int direction = 0;
    bool trigger = false;
    float friction = 0, bounciness = 0;
    glm::mat2 toBody{1.0f}; // collider-local x-y to body-local, scale included
    glm::vec2 origin{0.0f}; // the collider's origin in body-local space
    bool operator==(const ShapeSignature&) const = default;
};

/// A live collider.
struct PhysicsCollider {
    // What the trigger query and the contact filter read for every candidate comes first, in one
    // cache line: they are memory-bound.
    PhysicsBody* body = nullptr; // the body holding its fixtures
    uint32_t serial = 0;         // order of going live; pairs are keyed and ordered by it
    int layer = 0;
    bool isTrigger = false;
    bool pending = true; // must (re)find its body before it takes part
    Collider* collider = nullptr;
    Transform* transform = nullptr; // the collider's own, cached: read every step
    uint64_t chainHash = 0;         // of its ancestors when its body was found; a re-parent changes it
    size_t index = 0;               // in PhysicsWorld::colliders_
    PhysicsBody* ownBody = nullptr; // its own static body while it has no Rigidbody
    std::vector<b2Fixture*> fixtures;
    ShapeSignature shape;
    std::vector<uint64_t> solidPairs, triggerPairs;
    bool warnedSize = false;
    mutable uint64_t listensAt = ~0ull; // the step listens was last worked out for
    mutable bool listens = false;
};

/// A Box2D body: a Rigidbody's, or the static body of one collider without a Rigidbody.
struct PhysicsBody {
    // Read for every trigger candidate: kept together at the front.
    b2Body* body = nullptr;
    Rigidbody* rb = nullptr;
    uint64_t movedAt = 0; // the last step in which it moved, was teleported or got new fixtures
    bool detect = true;   // the Rigidbody's detectCollisions as applied
    bool massDirty = true;
    Transform* transform = nullptr;
    size_t index = 0;      // in PhysicsWorld::bodies_
    size_t rigidIndex = 0; // in PhysicsWorld::rigid_, for a Rigidbody's body
    glm::vec2 pose{0.0f};  // the transform's x-y position as last read or written
    float angle = 0;       // the transform's z rotation (radians) as last read or written
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f}; // the world rotation that angle came from
    float bodyAngle = 0;                        // Box2D's angle at that time
    glm::vec2 scale{1.0f};                      // the transform's x-y lossy scale, this step
    std::vector<PhysicsCollider*> colliders;
    // Rigidbody settings as applied to Box2D.
    float gravity = 1, drag = 0, angularDrag = 0, mass = 1;
    bool massWarned = false;
    uint32_t warnedMassBits = 0; // the bad mass last logged, bit for bit (NaN included)
    b2Vec2 frozenAt{0, 0};
};

struct SolidPair {
    PhysicsCollider* a = nullptr; // the lower serial
    PhysicsCollider* b = nullptr;
    std::vector<b2Contact*> contacts;        // touching fixture contacts between the two
    glm::vec2 relativeVelocity{0.0f};        // b's velocity minus a's when the pair began touching
    bool enteredA = false, enteredB = false; // each side has had its enter notice
};

struct TriggerPair {
    PhysicsCollider* a = nullptr;
    PhysicsCollider* b = nullptr;
    uint64_t seen = 0; // the step that last found the overlap
    bool enteredA = false, enteredB = false;
};

/// One notice for both sides of a pair, with everything it needs copied out of Box2D.
struct PhysicsNotice {
    enum class Kind { Enter, Stay, Exit } kind = Kind::Enter;
    bool trigger = false;
    uint64_t key = 0;
    ObjectId colA, colB, rbA, rbB;
    bool toA = true, toB = true;        // exits: the sides that had entered
    std::vector<ContactPoint> contacts; // as side A sees them
    glm::vec2 relativeVelocity{0.0f};   // as side A sees it: b's velocity minus a's
};

struct ColliderPairHash {
    size_t operator()(const std::pair<uint64_t, uint64_t>& p) const {
        return p.first * 0x9E3779B97F4A7C15ull ^ p.second;
    }
};

class PhysicsWorld final : public b2ContactListener, public b2ContactFilter {
public:
    explicit PhysicsWorld(glm::vec2 gravity);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The current engine's physics world, or null.
    static PhysicsWorld* current();

    // Component life (called from their onEnable / onDisable / onDestroy).
    void rigidbodyEnabled(Rigidbody& rb);
    void rigidbodyDisabled(Rigidbody& rb);
    void colliderEnabled(Collider& c);
    void colliderDisabled(Collider& c);
    void colliderDestroyed(Collider& c);
    static PhysicsBody* record(const Rigidbody& rb) { return rb.rec_; }
    static PhysicsCollider* record(const Collider& c) { return c.rec_; }

    void step(float dt);
    /// Pending colliders, changed fields and moved transforms reach Box2D.
    void syncTransforms();
    /// Only pending colliders: what queries need to see new colliders.
    void resolvePending();

    glm::vec2 gravity() const;
    void setGravity(glm::vec2 g);
    void ignoreLayerCollision(int a, int b, bool ignore);
    bool layersIgnored(int a, int b) const { return (ignoreMask_[a] >> b) & 1u; }
    void ignoreCollision(Collider& a, Collider& b, bool ignore);
    bool pairIgnored(const Collider& a, const Collider& b) const;

    bool raycast(glm::vec2 origin, glm::vec2 direction, float maxDistance, uint32_t mask, RaycastHit* hit,
                 bool includeTriggers);
    bool raycastAlongZ(glm::vec3 origin, float dirZ, float maxDistance, uint32_t mask, RaycastHit* hit,
                       bool includeTriggers);
    /// Colliders whose fixtures meet `shape` placed at `xf`.
    std::vector<Collider*> overlap(const b2Shape& shape, const b2Transform& xf, uint32_t mask,
                                   bool includeTriggers);
    Collider* overlapPoint(glm::vec2 p, uint32_t mask, bool includeTriggers);
    void debugLines(std::vector<PhysicsDebugLine>& out) const;

    int bodyCount() const { return world_.GetBodyCount(); }
    int touchingContactCount() const;
    b2World& box2d() { return world_; }

    // Box2D callbacks.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    static PhysicsCollider* rec(const b2Fixture* f) {
        return reinterpret_cast<PhysicsCollider*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
    }
    static bool detects(const PhysicsCollider& c);
    bool meets(const PhysicsCollider& a, const PhysicsCollider& b) const;
    bool passes(const PhysicsCollider& c, uint32_t mask, bool includeTriggers) const;

private:
    friend struct TriggerQuery;

    // Records and fixtures (PhysicsWorld.cpp, PhysicsShapes.cpp).
    PhysicsBody* createBody(Transform& t, Rigidbody* rb);
    void destroyBody(PhysicsBody* b);
    void markPending(PhysicsCollider& c);
    void resolve(PhysicsCollider& c);
    void leaveBody(PhysicsCollider& c);
    void destroyFixtures(PhysicsCollider& c);
    void buildFixtures(PhysicsCollider& c, const ShapeSignature& s);
    ShapeSignature signature(const PhysicsCollider& c) const;
    void refilter(PhysicsCollider& c);
    void wakeTouching(PhysicsBody& b);
    void applySettings(PhysicsBody& b);
    void applyMass(PhysicsBody& b);
    void readPose(PhysicsBody& b);
    void checkCollider(PhysicsCollider& c);
    void freezeBefore();
    void freezeAfter();
    void writeBack();
    void findNewContacts();

    // Notices (PhysicsNotices.cpp).
    void queryTriggers();
    void collectNotices();
    PhysicsNotice& addNotice(PhysicsNotice::Kind kind, bool trigger, uint64_t key, PhysicsCollider& a,
                             PhysicsCollider& b);
    void fillContacts(PhysicsNotice& n, const SolidPair& p) const;
    /// Takes every pair of `c` out, returning the exit notices owed to the sides that had entered.
    std::vector<PhysicsNotice> takePairs(PhysicsCollider& c);
    void deliver(const PhysicsNotice& n);
    bool stillMeeting(const PhysicsNotice& n) const;
    bool hasReceivers(const GameObject* g) const;
    /// Some component of the collider's object or of its body's object can hear notices.
    bool listens(const PhysicsCollider& c) const;
    bool isPhysicsComponent(const Component* c) const;
    void unlink(std::vector<uint64_t>& keys, uint64_t key);

    b2World world_;
    std::vector<std::unique_ptr<PhysicsBody>> bodies_;
    std::vector<PhysicsBody*> rigid_; // the Rigidbodies' bodies: the only ones physics moves
    std::vector<std::unique_ptr<PhysicsCollider>> colliders_;
    std::unordered_map<const GameObject*, PhysicsBody*> rbBodies_;
    int pendingCount_ = 0;
    uint32_t nextSerial_ = 0;
    bool needNewContacts_ = false;

    uint32_t ignoreMask_[32] = {}; // bit b of row a: layers a and b do not meet
    std::unordered_set<std::pair<uint64_t, uint64_t>, ColliderPairHash> ignoredPairs_; // by collider id

    std::unordered_map<uint64_t, SolidPair> solids_;
    std::unordered_map<uint64_t, TriggerPair> triggers_;
    uint64_t stamp_ = 0;

    std::vector<PhysicsNotice> notices_; // reused step to step; the first noticeCount_ are this step's
    size_t noticeCount_ = 0;
    std::vector<size_t> order_[3]; // exits, enters, stays: indices into notices_

    const TypeInfo* physicsTypes_[4] = {};
};

float twistZ(const glm::quat& q);
uint64_t pairKey(const PhysicsCollider& a, const PhysicsCollider& b);
/// Whether two collider shapes (convex polygons or circles) meet, on their true outlines; touching counts.
bool shapesOverlap(const b2Shape& a, const b2Transform& xa, const b2Shape& b, const b2Transform& xb);
