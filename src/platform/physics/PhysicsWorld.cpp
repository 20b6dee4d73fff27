#include "platform/physics/PhysicsWorld.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CircleCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>

namespace {
constexpr int velocityIterations = 8;
constexpr int positionIterations = 3;

uint64_t ancestorsHash(const Transform* t) {
    uint64_t h = 1469598103934665603ull;
    for (const Transform* p = t->parent(); p; p = p->parent()) {
        ObjectId id = p->gameObject()->id();
        h = (h ^ ((uint64_t(id.slot) << 32) | id.generation)) * 1099511628211ull;
    }
    return h;
}

// World position, rotation and scale in one walk up the parents, point by point instead of through
// world matrices: read for every body every step. Every pose that is compared with a later read
// comes from here, so rounding never passes for a move.
struct WorldPose {
    glm::vec3 p;
    glm::quat q;
    glm::vec3 s;
};
WorldPose worldPose(const Transform& t) {
    WorldPose w{t.localPosition, t.localRotation, t.localScale};
    for (const Transform* a = t.parent(); a; a = a->parent()) {
        w.p = a->localPosition + a->localRotation * (a->localScale * w.p);
        w.q = a->localRotation * w.q;
        w.s *= a->localScale;
    }
    return w;
}
} // namespace

float twistZ(const glm::quat& q) {
    float a = 2.0f * std::atan2(q.z, q.w);
    constexpr float pi = 3.14159265358979f;
    if (a > pi)
        a -= 2 * pi;
    else if (a <= -pi)
        a += 2 * pi;
    return a;
}

uint64_t pairKey(const PhysicsCollider& a, const PhysicsCollider& b) {
    uint32_t lo = std::min(a.serial, b.serial), hi = std::max(a.serial, b.serial);
    return (uint64_t(lo) << 32) | hi;
}

PhysicsWorld* PhysicsWorld::current() {
    PhysicsSystem* s = PhysicsSystem::current();
    return s ? &s->world() : nullptr;
}

PhysicsWorld::PhysicsWorld(glm::vec2 gravity) : world_(b2Vec2(gravity.x, gravity.y)) {
    world_.SetContactListener(this);
    world_.SetContactFilter(this);
    physicsTypes_[0] = Registry::of<Rigidbody>();
    physicsTypes_[1] = Registry::of<BoxCollider>();
    physicsTypes_[2] = Registry::of<CircleCollider>();
    physicsTypes_[3] = Registry::of<CapsuleCollider>();
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world (the engine shuts down) must not reach into it.
    for (auto& c : colliders_)
        c->collider->rec_ = nullptr;
    for (auto& b : bodies_)
        if (b->rb) b->rb->rec_ = nullptr;
    world_.SetContactListener(nullptr);
    world_.SetContactFilter(nullptr);
}

// ---- records -----------------------------------------------------------------------------

PhysicsBody* PhysicsWorld::createBody(Transform& t, Rigidbody* rb) {
    auto owned = std::make_unique<PhysicsBody>();
    PhysicsBody* b = owned.get();
    b->rb = rb;
    b->transform = &t;
    WorldPose w = worldPose(t);
    glm::vec3 p = w.p, s = w.s;
    b->pose = {p.x, p.y};
    b->rotation = w.q;
    b->angle = twistZ(b->rotation);
    b->bodyAngle = b->angle;
    b->scale = {s.x, s.y};

    b2BodyDef def;
    def.position.Set(p.x, p.y);
    def.angle = b->angle;
    def.userData.pointer = reinterpret_cast<uintptr_t>(b);
    if (rb) {
        def.type = rb->isKinematic ? b2_kinematicBody : b2_dynamicBody;
        def.linearVelocity.Set(rb->pendingVelocity_.x, rb->pendingVelocity_.y);
        def.angularVelocity = rb->pendingAngular_;
        rb->pendingVelocity_ = {0, 0};
        rb->pendingAngular_ = 0;
        b->gravity = rb->useGravity ? rb->gravityScale : 0.0f;
        b->drag = rb->drag;
        b->angularDrag = rb->angularDrag;
        b->detect = rb->detectCollisions;
        b->mass = rb->mass;
        def.gravityScale = b->gravity;
        def.linearDamping = b->drag;
        def.angularDamping = b->angularDrag;
        def.fixedRotation = rb->freezeRotation;
    } else {
        def.type = b2_staticBody;
    }
    b->body = world_.CreateBody(&def);
    b->index = bodies_.size();
    bodies_.push_back(std::move(owned));
    return b;
}

void PhysicsWorld::destroyBody(PhysicsBody* b) {
    assert(!world_.IsLocked());
    wakeTouching(*b);
    // Ends its touching contacts through EndContact while the collider records still exist.
    world_.DestroyBody(b->body);
    size_t i = b->index;
    if (i + 1 != bodies_.size()) {
        bodies_[i] = std::move(bodies_.back());
        bodies_[i]->index = i;
    }
    bodies_.pop_back();
}

void PhysicsWorld::markPending(PhysicsCollider& c) {
    if (c.pending) return;
    c.pending = true;
    ++pendingCount_;
}

void PhysicsWorld::rigidbodyEnabled(Rigidbody& rb) {
    if (rb.rec_) return;
    GameObject* g = rb.gameObject();
    if (rbBodies_.count(g)) {
        Log::error(cat("physics: '", g->name, "' has a second Rigidbody; only the first one moves it"));
        return;
    }
    PhysicsBody* b = createBody(*rb.transform(), &rb);
    rb.rec_ = b;
    rbBodies_[g] = b;
    b->rigidIndex = rigid_.size();
    rigid_.push_back(b);
    // Colliders here and below that belonged to another body (or none) join this one.
    for (Collider* c : g->getComponentsInChildren<Collider>())
        if (c->rec_) markPending(*c->rec_);
}

void PhysicsWorld::rigidbodyDisabled(Rigidbody& rb) {
    PhysicsBody* b = rb.rec_;
    if (!b) return;
    rb.rec_ = nullptr;
    rbBodies_.erase(rb.gameObject());
    rigid_[b->rigidIndex] = rigid_.back();
    rigid_[b->rigidIndex]->rigidIndex = b->rigidIndex;
    rigid_.pop_back();
    // Its colliders fall back to an ancestor's body or their own static one at the next sync; their
    // contacts end now (EndContact) and the pairs that do not come back get exit notices next step.
    for (PhysicsCollider* c : b->colliders) {
        c->fixtures.clear();
        c->body = nullptr;
        markPending(*c);
    }
    b->colliders.clear();
    destroyBody(b);
}

void PhysicsWorld::colliderEnabled(Collider& col) {
    if (col.rec_) return;
    auto owned = std::make_unique<PhysicsCollider>();
    PhysicsCollider* c = owned.get();
    c->collider = &col;
    c->transform = col.transform();
    c->serial = ++nextSerial_;
    c->index = colliders_.size();
    c->layer = col.gameObject()->layer;
    ++pendingCount_;
    col.rec_ = c;
    colliders_.push_back(std::move(owned));
}

void PhysicsWorld::colliderDisabled(Collider& col) {
    PhysicsCollider* c = col.rec_;
    if (!c) return;
    assert(!world_.IsLocked());
    col.rec_ = nullptr;
    std::vector<PhysicsNotice> exits = takePairs(*c);
    leaveBody(*c);
    if (c->ownBody) destroyBody(c->ownBody);
    if (c->pending) --pendingCount_;
    size_t i = c->index;
    if (i + 1 != colliders_.size()) {
        colliders_[i] = std::move(colliders_.back());
        colliders_[i]->index = i;
    }
    colliders_.pop_back();
    // The world is consistent again before game code hears of it.
    for (const PhysicsNotice& n : exits)
        deliver(n);
}

void PhysicsWorld::colliderDestroyed(Collider& col) {
    if (ignoredPairs_.empty()) return;
    ObjectId id = col.id();
    uint64_t key = (uint64_t(id.slot) << 32) | id.generation;
    for (auto it = ignoredPairs_.begin(); it != ignoredPairs_.end();) {
        if (it->first == key || it->second == key)
            it = ignoredPairs_.erase(it);
        else
            ++it;
    }
}

void PhysicsWorld::leaveBody(PhysicsCollider& c) {
    if (!c.body) return;
    destroyFixtures(c);
    auto& list = c.body->colliders;
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
    c.body->massDirty = true;
    c.body = nullptr;
}

void PhysicsWorld::destroyFixtures(PhysicsCollider& c) {
    if (c.fixtures.empty()) return;
    wakeTouching(*c.body);
    for (b2Fixture* f : c.fixtures)
        c.body->body->DestroyFixture(f);
    c.fixtures.clear();
    c.body->massDirty = true;
}

void PhysicsWorld::resolvePending() {
    if (pendingCount_ == 0) return;
    // Index loop: resolving may create static bodies but never adds or removes colliders.
    for (size_t i = 0; i < colliders_.size() && pendingCount_ > 0; ++i)
        if (colliders_[i]->pending) resolve(*colliders_[i]);
}

void PhysicsWorld::resolve(PhysicsCollider& c) {
    if (c.pending) {
        c.pending = false;
        --pendingCount_;
    }
    Transform* t = c.transform;
    c.chainHash = ancestorsHash(t);
    PhysicsBody* target = nullptr;
    for (Transform* p = t; p && !target; p = p->parent()) {
        auto it = rbBodies_.find(p->gameObject());
        if (it != rbBodies_.end()) target = it->second;
    }
    if (target != c.body || !target) {
        leaveBody(c);
        if (target && c.ownBody) {
            destroyBody(c.ownBody);
            c.ownBody = nullptr;
        }
        if (!target) {
            if (!c.ownBody) c.ownBody = createBody(*t, nullptr);
            target = c.ownBody;
        }
        c.body = target;
        target->colliders.push_back(&c);
    }
    buildFixtures(c, signature(c));
}

void PhysicsWorld::refilter(PhysicsCollider& c) {
    for (b2Fixture* f : c.fixtures)
        f->Refilter();
    if (c.body) {
        c.body->body->SetAwake(true);
        wakeTouching(*c.body);
    }
    needNewContacts_ = true;
}

void PhysicsWorld::wakeTouching(PhysicsBody& b) {
    for (b2ContactEdge* e = b.body->GetContactList(); e; e = e->next)
        e->other->SetAwake(true);
}

void PhysicsWorld::findNewContacts() {
    // Pairs that Refilter, SetType or a new fixture exposed become contacts now, so that they are
    // touched in the coming step instead of one step later.
    const_cast<b2ContactManager&>(world_.GetContactManager()).FindNewContacts();
    needNewContacts_ = false;
}

// ---- settings ----------------------------------------------------------------------------

glm::vec2 PhysicsWorld::gravity() const {
    b2Vec2 g = world_.GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::setGravity(glm::vec2 g) {
    world_.SetGravity(b2Vec2(g.x, g.y));
    for (auto& b : bodies_)
        b->body->SetAwake(true);
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::error(cat("physics: ignoreLayerCollision(", a, ", ", b, "): layers are 0..31; ignored"));
        return;
    }
    uint32_t before = ignoreMask_[a];
    if (ignore) {
        ignoreMask_[a] |= 1u << b;
        ignoreMask_[b] |= 1u << a;
    } else {
        ignoreMask_[a] &= ~(1u << b);
        ignoreMask_[b] &= ~(1u << a);
    }
    if (before == ignoreMask_[a]) return;
    // Box2D asks the filter only about new pairs; existing contacts are judged again only when
    // their fixtures are refiltered.
    for (auto& c : colliders_)
        if (c->layer == a || c->layer == b) refilter(*c);
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    auto idKey = [](const Collider& c) {
        ObjectId id = c.id();
        return (uint64_t(id.slot) << 32) | id.generation;
    };
    uint64_t ka = idKey(a), kb = idKey(b);
    std::pair<uint64_t, uint64_t> key{std::min(ka, kb), std::max(ka, kb)};
    bool changed = ignore ? ignoredPairs_.insert(key).second : ignoredPairs_.erase(key) > 0;
    if (!changed) return;
    if (a.rec_) refilter(*a.rec_);
    if (b.rec_) refilter(*b.rec_);
}

bool PhysicsWorld::pairIgnored(const Collider& a, const Collider& b) const {
    if (ignoredPairs_.empty()) return false;
    ObjectId ia = a.id(), ib = b.id();
    uint64_t ka = (uint64_t(ia.slot) << 32) | ia.generation, kb = (uint64_t(ib.slot) << 32) | ib.generation;
    return ignoredPairs_.count({std::min(ka, kb), std::max(ka, kb)}) > 0;
}

bool PhysicsWorld::detects(const PhysicsCollider& c) {
    return c.body && (!c.body->rb || c.body->detect);
}

bool PhysicsWorld::meets(const PhysicsCollider& a, const PhysicsCollider& b) const {
    return !layersIgnored(a.layer, b.layer) && !pairIgnored(*a.collider, *b.collider);
}

bool PhysicsWorld::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    // Triggers are found by our own overlap query, never by Box2D contacts.
    const PhysicsCollider* a = rec(fa);
    const PhysicsCollider* b = rec(fb);
    if (a->isTrigger || b->isTrigger) return false;
    return detects(*a) && detects(*b) && meets(*a, *b);
}

// ---- the step ----------------------------------------------------------------------------

void PhysicsWorld::applySettings(PhysicsBody& b) {
    Rigidbody& r = *b.rb;
    b2Body& body = *b.body;
    b2BodyType type = r.isKinematic ? b2_kinematicBody : b2_dynamicBody;
    if (body.GetType() != type) {
        // A body turned kinematic stays where it is instead of coasting on its last velocity.
        if (type == b2_kinematicBody) {
            body.SetLinearVelocity(b2Vec2(0, 0));
            body.SetAngularVelocity(0);
        }
        body.SetType(type); // drops its contacts; findNewContacts brings back the ones that stay
        b.massDirty = true;
        needNewContacts_ = true;
    }
    float g = r.useGravity ? r.gravityScale : 0.0f;
    if (g != b.gravity) {
        body.SetGravityScale(g);
        body.SetAwake(true); // a body that slept without gravity would not notice
        b.gravity = g;
    }
    if (r.freezeRotation != body.IsFixedRotation()) {
        body.SetFixedRotation(r.freezeRotation);
        b.massDirty = true;
    }
    if (r.drag != b.drag) body.SetLinearDamping(b.drag = r.drag);
    if (r.angularDrag != b.angularDrag) body.SetAngularDamping(b.angularDrag = r.angularDrag);
    if (r.detectCollisions != b.detect) {
        b.detect = r.detectCollisions;
        for (PhysicsCollider* c : b.colliders)
            refilter(*c);
    }
    if (r.mass != b.mass) b.massDirty = true;
}

void PhysicsWorld::applyMass(PhysicsBody& b) {
    b.massDirty = false;
    if (!b.rb || b.body->GetType() != b2_dynamicBody) return;
    float m = b.rb->mass;
    b.mass = m;
    if (!(m > 0)) {
        uint32_t bits = std::bit_cast<uint32_t>(m);
        if (!b.massWarned || bits != b.warnedMassBits)
            Log::error(cat("physics: Rigidbody on '", b.rb->gameObject()->name, "': mass ", m,
                           " is not positive; using 1"));
        b.massWarned = true;
        b.warnedMassBits = bits;
        m = 1;
    }
    // Fixture densities give the centre and the spread of the mass (triggers weigh nothing);
    // the Rigidbody gives the total.
    b.body->ResetMassData();
    b2MassData md;
    b.body->GetMassData(&md);
    float k = md.mass > 0 ? m / md.mass : 1.0f;
    md.mass = m;
    md.I *= k;
    b.body->SetMassData(&md);
}

void PhysicsWorld::readPose(PhysicsBody& b) {
    WorldPose w = worldPose(*b.transform);
    glm::vec3 p = w.p, s = w.s;
    glm::quat q = w.q;
    b.scale = {s.x, s.y};
    if (p.x == b.pose.x && p.y == b.pose.y && q == b.rotation) return;
    float a = q == b.rotation ? b.angle : twistZ(q);
    b.rotation = q;
    if (p.x == b.pose.x && p.y == b.pose.y && a == b.angle) return; // tilted about x or y only
    // Moved by script (or by a parent): teleport, and wake it so that its contacts are updated.
    b.body->SetTransform(b2Vec2(p.x, p.y), a);
    b.body->SetAwake(true);
    wakeTouching(b);
    b.pose = {p.x, p.y};
    b.angle = a;
    b.bodyAngle = a;
    b.movedAt = stamp_ + 1;
    needNewContacts_ = true;
}

void PhysicsWorld::checkCollider(PhysicsCollider& c) {
    if (c.pending || ancestorsHash(c.transform) != c.chainHash) {
        resolve(c);
        return;
    }
    ShapeSignature s = signature(c);
    if (!(s == c.shape)) {
        buildFixtures(c, s);
        return;
    }
    int layer = c.collider->gameObject()->layer;
    if (layer != c.layer) {
        c.layer = layer;
        refilter(c);
    }
}

void PhysicsWorld::syncTransforms() {
    resolvePending();
    for (PhysicsBody* b : rigid_)
        applySettings(*b);
    for (auto& b : bodies_)
        readPose(*b);
    // Index loop: a re-parented collider may create or drop a static body, never a collider.
    for (size_t i = 0; i < colliders_.size(); ++i)
        checkCollider(*colliders_[i]);
    for (PhysicsBody* b : rigid_)
        if (b->massDirty) applyMass(*b);
    if (needNewContacts_) findNewContacts();
}

void PhysicsWorld::freezeBefore() {
    for (PhysicsBody* b : rigid_) {
        if (!(b->rb->freezePositionX || b->rb->freezePositionY)) continue;
        if (b->body->GetType() != b2_dynamicBody) continue;
        b->frozenAt = b->body->GetPosition();
        b2Vec2 v = b->body->GetLinearVelocity();
        if (b->rb->freezePositionX) v.x = 0;
        if (b->rb->freezePositionY) v.y = 0;
        b->body->SetLinearVelocity(v);
    }
}

void PhysicsWorld::freezeAfter() {
    // A frozen axis is put back after the step: exact, at the price of the frozen body yielding a
    // little inside the step to whatever pushes it.
    for (PhysicsBody* b : rigid_) {
        if (!(b->rb->freezePositionX || b->rb->freezePositionY)) continue;
        if (b->body->GetType() != b2_dynamicBody) continue;
        b2Vec2 p = b->body->GetPosition();
        b2Vec2 v = b->body->GetLinearVelocity();
        if (b->rb->freezePositionX) p.x = b->frozenAt.x, v.x = 0;
        if (b->rb->freezePositionY) p.y = b->frozenAt.y, v.y = 0;
        if (p != b->body->GetPosition()) b->body->SetTransform(p, b->body->GetAngle());
        b->body->SetLinearVelocity(v);
    }
}

void PhysicsWorld::writeBack() {
    // Asleep bodies are compared too: one that fell asleep in this step still moved in it.
    for (PhysicsBody* bp : rigid_) {
        PhysicsBody& b = *bp;
        b2Vec2 p = b.body->GetPosition();
        float a = b.body->GetAngle();
        bool moved = p.x != b.pose.x || p.y != b.pose.y;
        bool turned = a != b.bodyAngle;
        if (!moved && !turned) continue;
        Transform& t = *b.transform;
        if (moved) {
            if (!t.parent()) {
                t.localPosition.x = p.x;
                t.localPosition.y = p.y;
            } else {
                glm::vec3 w = t.position();
                t.setPosition({p.x, p.y, w.z});
            }
        }
        if (turned) {
            // Only the z twist is physics'; any tilt about x or y is kept.
            glm::quat q = t.rotation();
            glm::quat rest = glm::inverse(glm::angleAxis(twistZ(q), glm::vec3(0, 0, 1))) * q;
            t.setRotation(glm::angleAxis(a, glm::vec3(0, 0, 1)) * rest);
        }
        // Remember what the transform reads back, so that only a real script move teleports.
        WorldPose now = worldPose(t);
        b.pose = {now.p.x, now.p.y};
        b.rotation = now.q;
        b.angle = twistZ(b.rotation);
        b.bodyAngle = a;
        b.movedAt = stamp_ + 1;
    }
}

void PhysicsWorld::step(float dt) {
    syncTransforms();
    freezeBefore();
    world_.Step(dt, velocityIterations, positionIterations);
    freezeAfter();
    writeBack();
    ++stamp_;
    queryTriggers();
    collectNotices();
    for (size_t k = 0; k < 3; ++k)
        for (size_t i : order_[k])
            deliver(notices_[i]);
}

int PhysicsWorld::touchingContactCount() const {
    int n = 0;
    for (auto& [key, p] : solids_)
        n += static_cast<int>(p.contacts.size());
    return n;
}
