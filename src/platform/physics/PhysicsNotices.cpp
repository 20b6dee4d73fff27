// Trigger and contact notices: solid pairs counted from Box2D's listener, trigger pairs from our
// own overlap query, both turned into enter / stay / exit notices for the two sides of each pair.

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>

namespace {
// Keeps two tables of meeting collider pairs, one for solid contacts and one for trigger overlaps,
// and turns their changes into notices. The contact callbacks and queryTriggers fill the tables,
// collectNotices reads them into enter, stay and exit records and drops ended pairs, and deliver
// calls the components on both sides. The entered flags link these steps: they hold which side
// counts as having entered, and so which side is due stays and an exit. Trigger queries must come
// before collecting, because a trigger pair without the current stamp counts as ended.
glm::vec2 velocityOf(const PhysicsCollider* c) {
    if (!c || !c->body) return {0, 0};
    b2Vec2 v = c->body->body->GetLinearVelocity();
    return {v.x, v.y};
}

// Notices carry ids instead of pointers because a handler may destroy objects before a later
// notice is delivered. The id is empty when the collider has no Rigidbody.
ObjectId rbId(const PhysicsCollider& c) {
    return c.body && c.body->rb ? c.body->rb->id() : ObjectId{};
}
} // namespace

// ---- solid contacts ----------------------------------------------------------------------

void PhysicsWorld::BeginContact(b2Contact* contact) {
    PhysicsCollider* a = rec(contact->GetFixtureA());
    PhysicsCollider* b = rec(contact->GetFixtureB());
    if (a == b) return;
    // The lower serial becomes side a, so a pair's sides do not depend on the order in which Box2D
    // lists the fixtures.
    if (a->serial > b->serial) std::swap(a, b);
    uint64_t key = pairKey(*a, *b);
    // Colliders with several fixtures can have several contacts at once. They share one pair, so
    // the two sides hear of one meeting and not of one per fixture.
    auto [it, inserted] = solids_.try_emplace(key);
    SolidPair& p = it->second;
    if (inserted) {
        p.a = a;
        p.b = b;
        // Both colliders keep the key, which lets takePairs find one collider's pairs without
        // scanning the whole table.
        a->solidPairs.push_back(key);
        b->solidPairs.push_back(key);
    }
    // Called before the solver, so these are the velocities of the approach.
    if (p.contacts.empty()) p.relativeVelocity = velocityOf(b) - velocityOf(a);
    p.contacts.push_back(contact);
}

void PhysicsWorld::EndContact(b2Contact* contact) {
    PhysicsCollider* a = rec(contact->GetFixtureA());
    PhysicsCollider* b = rec(contact->GetFixtureB());
    auto it = solids_.find(pairKey(*a, *b));
    // A pair that takePairs has already erased has nothing left to update.
    if (it == solids_.end()) return;
    auto& list = it->second.contacts;
    auto pos = std::find(list.begin(), list.end(), contact);
    if (pos != list.end()) {
        *pos = list.back();
        list.pop_back();
    }
    // An empty pair waits for the notices: if a contact comes back before then (a fixture rebuilt,
    // a body type switched) the pair never ended.
}

// ---- trigger overlaps --------------------------------------------------------------------

struct TriggerQuery final : b2QueryCallback {
    PhysicsWorld& world;
    PhysicsCollider* trigger = nullptr;
    b2Fixture* fixture = nullptr;
    explicit TriggerQuery(PhysicsWorld& w) : world(w) {}

    bool ReportFixture(b2Fixture* f) override {
        if (f == fixture) return true; // itself, without touching its memory
        PhysicsCollider& t = *trigger;
        PhysicsCollider& o = *PhysicsWorld::rec(f);
        if (&o == &t) return true;
        if (o.isTrigger && o.serial < t.serial) return true; // that trigger's own query has this pair
        if (t.body == o.body) return true;                   // parts of one Rigidbody
        if (!t.body->rb && !o.body->rb) return true;         // two pieces of static scenery
        if (!PhysicsWorld::detects(o) || !world.meets(t, o)) return true;
        uint64_t key = pairKey(t, o);
        auto it = world.triggers_.find(key);
        if (it != world.triggers_.end()) {
            uint64_t now = world.stamp_;
            // Another fixture of one of these colliders has already confirmed the pair in this
            // step, and one overlapping fixture is enough.
            if (it->second.seen == now) return true;
            // Neither side has moved since the overlap was last confirmed: it still holds.
            if (it->second.seen + 1 == now && t.body->movedAt != now && o.body->movedAt != now) {
                // For example, with now = 8, seen = 7 and both bodies last moved at 5, the stamp
                // advances to 8 without a shape test.
                it->second.seen = now;
                return true;
            }
        }
        // The tree query only compares bounding boxes, so the exact shapes decide whether this
        // candidate really overlaps.
        if (!shapesOverlap(*fixture->GetShape(), t.body->body->GetTransform(), *f->GetShape(),
                           o.body->body->GetTransform()))
            return true;
        if (it == world.triggers_.end()) {
            TriggerPair p;
            p.a = t.serial < o.serial ? &t : &o;
            p.b = t.serial < o.serial ? &o : &t;
            p.seen = world.stamp_;
            world.triggers_.emplace(key, p);
            t.triggerPairs.push_back(key);
            o.triggerPairs.push_back(key);
        } else {
            it->second.seen = world.stamp_;
        }
        // Returning true keeps the query going, since a trigger may overlap many fixtures.
        return true;
    }
};

// Finds and stamps overlaps but removes nothing: a pair that no query confirms keeps its old
// stamp, and collectNotices ends it. A trigger skipped here therefore loses the pairs that its own
// query would have confirmed.
void PhysicsWorld::queryTriggers() {
    TriggerQuery q(*this);
    for (auto& cp : colliders_) {
        PhysicsCollider& t = *cp;
        if (!t.isTrigger || t.fixtures.empty() || !detects(t)) continue;
        q.trigger = &t;
        for (b2Fixture* f : t.fixtures) {
            q.fixture = f;
            // Circles and polygons have a single child shape, so index 0 covers the whole fixture.
            world_.QueryAABB(&q, f->GetAABB(0));
        }
    }
}

// ---- notices -----------------------------------------------------------------------------

void PhysicsWorld::unlink(std::vector<uint64_t>& keys, uint64_t key) {
    auto pos = std::find(keys.begin(), keys.end(), key);
    if (pos == keys.end()) return;
    *pos = keys.back();
    keys.pop_back();
}

// Takes the next entry of a reused pool, where noticeCount_ marks how many are in use. Old entries
// keep their earlier contents, so every field must be reset here. Both sides are addressed by
// default, and the exit cases narrow that afterwards.
PhysicsNotice& PhysicsWorld::addNotice(PhysicsNotice::Kind kind, bool trigger, uint64_t key,
                                       PhysicsCollider& a, PhysicsCollider& b) {
    if (noticeCount_ == notices_.size()) notices_.emplace_back();
    PhysicsNotice& n = notices_[noticeCount_];
    // Indices are grouped by kind, exits in list 0, enters in 1 and stays in 2, so they can be
    // handled in that order whatever order the pairs were found in.
    order_[kind == PhysicsNotice::Kind::Exit    ? 0
           : kind == PhysicsNotice::Kind::Enter ? 1
                                                : 2]
        .push_back(noticeCount_);
    ++noticeCount_;
    n.kind = kind;
    n.trigger = trigger;
    n.key = key;
    n.colA = a.collider->id();
    n.colB = b.collider->id();
    n.rbA = rbId(a);
    n.rbB = rbId(b);
    n.toA = n.toB = true;
    n.contacts.clear();
    n.relativeVelocity = {0, 0};
    return n;
}

void PhysicsWorld::fillContacts(PhysicsNotice& n, const SolidPair& p) const {
    for (b2Contact* c : p.contacts) {
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        // Box2D's normal points from fixture A to fixture B; side a wants it pointing at itself.
        float sign = rec(c->GetFixtureA()) == p.a ? -1.0f : 1.0f;
        // If fixture A belongs to side a and Box2D's normal is (0, 1), the stored normal is (0,
        // -1), pointing from b back to a.
        glm::vec2 normal{wm.normal.x * sign, wm.normal.y * sign};
        // The world manifold carries no point count, so it comes from the local manifold. Entries
        // past that count are not filled in.
        for (int i = 0; i < c->GetManifold()->pointCount; ++i)
            n.contacts.push_back({{wm.points[i].x, wm.points[i].y}, normal, wm.separations[i]});
    }
}

void PhysicsWorld::collectNotices() {
    noticeCount_ = 0;
    for (auto& o : order_)
        o.clear();
    using Kind = PhysicsNotice::Kind;
    for (auto it = solids_.begin(); it != solids_.end();) {
        SolidPair& p = it->second;
        uint64_t key = it->first;
        if (p.contacts.empty()) {
            // A pair that began and ended between two collections has neither flag set, so it
            // disappears without any notice.
            if (p.enteredA || p.enteredB) {
                PhysicsNotice& n = addNotice(Kind::Exit, false, key, *p.a, *p.b);
                n.toA = p.enteredA;
                n.toB = p.enteredB;
                n.relativeVelocity = velocityOf(p.b) - velocityOf(p.a);
            }
            // The keys must leave both colliders' lists before the erase, because p refers to the
            // entry being erased.
            unlink(p.a->solidPairs, key);
            unlink(p.b->solidPairs, key);
            it = solids_.erase(it);
            continue;
        }
        // The flags are also set for pairs nobody listens to, so a component that starts listening
        // in the middle of a contact gets stays without an enter.
        bool entered = p.enteredA || p.enteredB;
        ++it;
        if (!listens(*p.a) && !listens(*p.b)) {
            // Nobody to tell (ground tiles and crates): skip the contact points, keep the phase.
            p.enteredA = p.enteredB = true;
            continue;
        }
        PhysicsNotice& n = addNotice(entered ? Kind::Stay : Kind::Enter, false, key, *p.a, *p.b);
        n.relativeVelocity = p.relativeVelocity;
        fillContacts(n, p);
    }
    for (auto it = triggers_.begin(); it != triggers_.end();) {
        TriggerPair& p = it->second;
        uint64_t key = it->first;
        // An old stamp means that this step's queries did not confirm the overlap, so the pair has
        // ended.
        if (p.seen != stamp_) {
            if (p.enteredA || p.enteredB) {
                PhysicsNotice& n = addNotice(Kind::Exit, true, key, *p.a, *p.b);
                n.toA = p.enteredA;
                n.toB = p.enteredB;
            }
            unlink(p.a->triggerPairs, key);
            unlink(p.b->triggerPairs, key);
            it = triggers_.erase(it);
            continue;
        }
        bool entered = p.enteredA || p.enteredB;
        ++it;
        if (!listens(*p.a) && !listens(*p.b)) {
            p.enteredA = p.enteredB = true;
            continue;
        }
        addNotice(entered ? Kind::Stay : Kind::Enter, true, key, *p.a, *p.b);
    }
}

// Ends every pair of one collider at once and returns the exits for the caller to deliver. As the
// pairs leave the tables, enter and stay notices already collected for them are dropped by
// deliver, while exits are delivered without looking for the pair.
std::vector<PhysicsNotice> PhysicsWorld::takePairs(PhysicsCollider& c) {
    std::vector<PhysicsNotice> exits;
    auto take = [&](auto& pairs, std::vector<uint64_t>& keys, bool trigger) {
        for (uint64_t key : keys) {
            auto it = pairs.find(key);
            if (it == pairs.end()) continue;
            auto& p = it->second;
            if (p.enteredA || p.enteredB) {
                PhysicsNotice n;
                n.kind = PhysicsNotice::Kind::Exit;
                n.trigger = trigger;
                n.key = key;
                n.colA = p.a->collider->id();
                n.colB = p.b->collider->id();
                n.rbA = rbId(*p.a);
                n.rbB = rbId(*p.b);
                n.toA = p.enteredA;
                n.toB = p.enteredB;
                n.relativeVelocity = velocityOf(p.b) - velocityOf(p.a);
                exits.push_back(std::move(n));
            }
            // Only the other collider's list is edited here. The list of c is being iterated, so
            // it is cleared as a whole after the loop.
            unlink((p.a == &c ? p.b : p.a)
                           ->*(trigger ? &PhysicsCollider::triggerPairs : &PhysicsCollider::solidPairs),
                   key);
            pairs.erase(it);
        }
        keys.clear();
    };
    take(solids_, c.solidPairs, false);
    take(triggers_, c.triggerPairs, true);
    return exits;
}

// Compares type records by address, so only the exact listed types count. A component without a
// type record is treated as a receiver.
bool PhysicsWorld::isPhysicsComponent(const Component* c) const {
    const TypeInfo* t = c->type();
    if (!t) return false;
    for (const TypeInfo* p : physicsTypes_)
        if (p == t) return true;
    return false;
}

bool PhysicsWorld::hasReceivers(const GameObject* g) const {
    const auto& comps = g->components();
    // Slot 0 is skipped here as in deliver, so both consider the same components.
    for (size_t i = 1; i < comps.size(); ++i)
        if (comps[i]->isActiveAndEnabled() && !isPhysicsComponent(comps[i].get())) return true;
    return false;
}

// The answer is cached per stamp, so a component enabled after the first check goes unnoticed here
// until the stamp changes. Receivers on the Rigidbody's object count too when it is not the
// collider's own object.
bool PhysicsWorld::listens(const PhysicsCollider& c) const {
    if (c.listensAt == stamp_) return c.listens;
    GameObject* g = c.collider->gameObject();
    c.listensAt = stamp_;
    c.listens = hasReceivers(g) || (c.body && c.body->rb && c.body->rb->gameObject() != g &&
                                    hasReceivers(c.body->rb->gameObject()));
    return c.listens;
}

bool PhysicsWorld::stillMeeting(const PhysicsNotice& n) const {
    return n.trigger ? triggers_.count(n.key) > 0 : solids_.count(n.key) > 0;
}

void PhysicsWorld::deliver(const PhysicsNotice& n) {
    using Kind = PhysicsNotice::Kind;
    for (int side = 0; side < 2; ++side) {
        // A side that never entered gets no exit, even if the other side did.
        if (n.kind == Kind::Exit && !(side ? n.toB : n.toA)) continue;
        if (n.kind != Kind::Exit) {
            // An earlier notice may have switched one of the two off, which ended the pair.
            bool* entered = nullptr;
            if (n.trigger) {
                auto it = triggers_.find(n.key);
                if (it == triggers_.end()) return;
                entered = side ? &it->second.enteredB : &it->second.enteredA;
            } else {
                auto it = solids_.find(n.key);
                if (it == solids_.end()) return;
                entered = side ? &it->second.enteredB : &it->second.enteredA;
            }
            // The flag is set before any handler runs. If a's enter handler makes takePairs end
            // the pair, a is still owed an exit, while b, not yet entered, gets neither enter nor
            // exit.
            if (n.kind == Kind::Enter)
                *entered = true;
            else if (!*entered)
                continue;
        }
        auto* self = static_cast<Collider*>(ObjectTable::find(side ? n.colB : n.colA));
        auto* other = static_cast<Collider*>(ObjectTable::find(side ? n.colA : n.colB));
        // Either collider may have been destroyed since the notice was made, and then the lookup
        // gives null.
        if (!self || !other) continue;
        auto* selfRb = static_cast<Rigidbody*>(ObjectTable::find(side ? n.rbB : n.rbA));
        // The collider's object is told first, then its Rigidbody's object if that is a different
        // one, so no component is called twice for one side.
        GameObject* targets[2] = {self->gameObject(), nullptr};
        if (selfRb && selfRb->gameObject() != targets[0]) targets[1] = selfRb->gameObject();
        if (!hasReceivers(targets[0]) && !(targets[1] && hasReceivers(targets[1]))) continue;

        Collision collision;
        if (!n.trigger) {
            auto* otherRb = static_cast<Rigidbody*>(ObjectTable::find(side ? n.rbA : n.rbB));
            collision.collider = other;
            collision.thisCollider = self;
            collision.gameObject = other->gameObject();
            collision.rigidbody = otherRb;
            collision.contacts = n.contacts;
            // The stored velocity is b minus a, so side b needs the opposite sign: (3, 0) for a
            // becomes (-3, 0) for b. The normals are flipped in this side's copy, leaving the
            // notice itself unchanged.
            collision.relativeVelocity = side ? -n.relativeVelocity : n.relativeVelocity;
            if (side)
                for (ContactPoint& p : collision.contacts)
                    p.normal = -p.normal;
        }
        ObjectId selfId = side ? n.colB : n.colA, otherId = side ? n.colA : n.colB;
        for (GameObject* target : targets) {
            if (!target) continue;
            ObjectId targetId = target->id();
            // There is no fixed end, because a handler may add or remove components. The size is
            // read again on each round.
            for (size_t i = 1;; ++i) {
                // Everything is looked up again before each call: the previous one may have
                // switched off, destroyed or ended anything.
                auto* g = static_cast<GameObject*>(ObjectTable::find(targetId));
                if (!g || i >= g->components().size()) break;
                // Exits skip this test because their pair has already left the table.
                if (n.kind != Kind::Exit && !stillMeeting(n)) return;
                auto* me = static_cast<Collider*>(ObjectTable::find(selfId));
                auto* them = static_cast<Collider*>(ObjectTable::find(otherId));
                if (!me || !them) return;
                Component* c = g->components()[i].get();
                if (!c->isActiveAndEnabled() || isPhysicsComponent(c)) continue;
                if (n.trigger) {
                    if (n.kind == Kind::Enter)
                        c->onTriggerEnter(*them);
                    else if (n.kind == Kind::Stay)
                        c->onTriggerStay(*them);
                    else
                        c->onTriggerExit(*them);
                } else {
                    if (n.kind == Kind::Enter)
                        c->onCollisionEnter(collision);
                    else if (n.kind == Kind::Stay)
                        c->onCollisionStay(collision);
                    else
                        c->onCollisionExit(collision);
                }
            }
        }
    }
}
