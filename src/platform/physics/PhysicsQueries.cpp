// Ray casts, overlap tests and the debug outlines.

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace {
// Answers ray casts, overlap tests and outline requests from the Box2D world. The queries call
// resolvePending first, then collect fixtures through Box2D callbacks, where rec maps a fixture to
// its collider and passes filters it. A ray along z is only a point in the x-y plane, so it
// becomes a point query ranked by object z, and overlapPoint builds on that. The outlines are read
// straight from the bodies, without resolving anything first.
constexpr float circleSegments = 16;
}

// The layer must be within 0..31, since a larger shift is undefined. With mask 8, layer 3 passes
// because 8 >> 3 is 1.
bool PhysicsWorld::passes(const PhysicsCollider& c, uint32_t mask, bool includeTriggers) const {
    if (c.isTrigger && !includeTriggers) return false;
    if (!((mask >> c.layer) & 1u)) return false;
    return detects(c);
}

bool PhysicsWorld::raycast(glm::vec2 origin, glm::vec2 direction, float maxDistance, uint32_t mask,
                           RaycastHit* hit, bool includeTriggers) {
    float len = glm::length(direction);
    // Written as negated comparisons so that NaN is rejected along with zero and negative values.
    if (!(len > 0) || !(maxDistance > 0)) return false;
    resolvePending();
    glm::vec2 dir = direction / len;
    b2Vec2 p1(origin.x, origin.y), p2(origin.x + dir.x * maxDistance, origin.y + dir.y * maxDistance);

    // Box2D reports fixtures in tree order; returning the fraction clips the ray to the best so far.
    struct Nearest final : b2RayCastCallback {
        const PhysicsWorld* world;
        uint32_t mask;
        bool triggers;
        b2Fixture* best = nullptr;
        b2Vec2 point, normal;
        float fraction = 1;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fr) override {
            // Returning -1 tells Box2D to ignore this fixture and leave the ray's length as it is,
            // so a filtered collider cannot hide one behind it.
            if (!world->passes(*PhysicsWorld::rec(f), mask, triggers)) return -1;
            best = f;
            point = p;
            normal = n;
            fraction = fr;
            return fr;
        }
    } cb;
    cb.world = this;
    cb.mask = mask;
    cb.triggers = includeTriggers;
    world_.RayCast(&cb, p1, p2);
    if (!cb.best) return false;
    if (hit) {
        PhysicsCollider& c = *rec(cb.best);
        hit->collider = c.collider;
        hit->rigidbody = c.body ? c.body->rb : nullptr;
        hit->point = {cb.point.x, cb.point.y};
        hit->normal = {cb.normal.x, cb.normal.y};
        // The fraction is measured along a segment of maxDistance metres: 0.25 of a 40 m ray is 10
        // m.
        hit->distance = cb.fraction * maxDistance;
    }
    return true;
}

namespace {
struct PointQuery final : b2QueryCallback {
    const PhysicsWorld* world;
    b2Vec2 point;
    uint32_t mask;
    bool triggers;
    std::vector<PhysicsCollider*> found;
    bool ReportFixture(b2Fixture* f) override {
        PhysicsCollider* c = PhysicsWorld::rec(f);
        if (!world->passes(*c, mask, triggers) || !f->TestPoint(point)) return true;
        // A collider with several fixtures under the point is listed once.
        if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return true;
    }
};
} // namespace

bool PhysicsWorld::raycastAlongZ(glm::vec3 origin, float dirZ, float maxDistance, uint32_t mask,
                                 RaycastHit* hit, bool includeTriggers) {
    if (dirZ == 0) return false;
    resolvePending();
    PointQuery q;
    q.world = this;
    q.point.Set(origin.x, origin.y);
    q.mask = mask;
    q.triggers = includeTriggers;
    b2AABB box;
    // The small margin only gathers candidates from the tree. TestPoint then checks the exact
    // point.
    box.lowerBound = q.point - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = q.point + b2Vec2(1e-4f, 1e-4f);
    world_.QueryAABB(&q, box);
    PhysicsCollider* best = nullptr;
    float bestDistance = 0;
    for (PhysicsCollider* c : q.found) {
        // With origin z -10 and object z 5, dirZ 1 gives 15, while dirZ -1 gives -15, behind the
        // origin, and is rejected. The result is in metres only when dirZ is 1 or -1.
        float d = (c->transform->position().z - origin.z) / dirZ;
        if (d < 0 || d > maxDistance) continue;
        // On equal distances the collider found first stays, so the choice then depends on the
        // tree's order.
        if (!best || d < bestDistance) best = c, bestDistance = d;
    }
    if (!best) return false;
    if (hit) {
        hit->collider = best->collider;
        hit->rigidbody = best->body ? best->body->rb : nullptr;
        hit->point = {origin.x, origin.y};
        hit->normal = {0, 0};
        hit->distance = bestDistance;
    }
    return true;
}

// The ray starts at z = -1e6 and is 2e6 long, so colliders with object z outside -1e6..1e6 are not
// found.
Collider* PhysicsWorld::overlapPoint(glm::vec2 p, uint32_t mask, bool includeTriggers) {
    RaycastHit hit;
    // A ray from in front of everything along +z finds the collider nearest a camera.
    if (!raycastAlongZ({p.x, p.y, -1e6f}, 1.0f, 2e6f, mask, &hit, includeTriggers)) return nullptr;
    return hit.collider.get();
}

std::vector<Collider*> PhysicsWorld::overlap(const b2Shape& shape, const b2Transform& xf, uint32_t mask,
                                             bool includeTriggers) {
    resolvePending();
    struct Query final : b2QueryCallback {
        const PhysicsWorld* world;
        const b2Shape* shape;
        b2Transform xf;
        uint32_t mask;
        bool triggers;
        std::vector<Collider*> found;
        bool ReportFixture(b2Fixture* f) override {
            PhysicsCollider* c = PhysicsWorld::rec(f);
            if (!world->passes(*c, mask, triggers)) return true;
            // Skips the exact test once another fixture of the same collider has matched, which
            // also keeps the result free of duplicates.
            if (std::find(found.begin(), found.end(), c->collider) != found.end()) return true;
            if (shapesOverlap(*shape, xf, *f->GetShape(), f->GetBody()->GetTransform()))
                found.push_back(c->collider);
            return true;
        }
    } q;
    q.world = this;
    q.shape = &shape;
    q.xf = xf;
    q.mask = mask;
    q.triggers = includeTriggers;
    b2AABB box;
    // The bounding box narrows the tree search, and shapesOverlap decides on each candidate.
    shape.ComputeAABB(&box, xf, 0);
    world_.QueryAABB(&q, box);
    return q.found;
}

void PhysicsWorld::debugLines(std::vector<PhysicsDebugLine>& out) const {
    using Style = PhysicsDebugLine::Style;
    for (const auto& bp : bodies_) {
        const b2Body* body = bp->body;
        Style base = body->GetType() == b2_staticBody      ? Style::Static
                     : body->GetType() == b2_kinematicBody ? Style::Kinematic
                     : body->IsAwake()                     ? Style::Dynamic
                                                           : Style::Sleeping;
        const b2Transform& xf = body->GetTransform();
        for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            // A sensor is shown as a trigger whatever its body's type or sleep state.
            Style style = f->IsSensor() ? Style::Trigger : base;
            auto add = [&](b2Vec2 a, b2Vec2 b) { out.push_back({{a.x, a.y}, {b.x, b.y}, style}); };
            if (f->GetType() == b2Shape::e_circle) {
                auto* c = static_cast<const b2CircleShape*>(f->GetShape());
                b2Vec2 centre = b2Mul(xf, c->m_p);
                // Sixteen chords of 22.5 degrees each. The last one ends at a full turn, which
                // closes the outline.
                for (int i = 0; i < circleSegments; ++i) {
                    float a0 = 2 * b2_pi * i / circleSegments, a1 = 2 * b2_pi * (i + 1) / circleSegments;
                    add(centre + c->m_radius * b2Vec2(std::cos(a0), std::sin(a0)),
                        centre + c->m_radius * b2Vec2(std::cos(a1), std::sin(a1)));
                }
            } else if (f->GetType() == b2Shape::e_polygon) {
                auto* p = static_cast<const b2PolygonShape*>(f->GetShape());
                // The next index wraps to 0 after the last vertex, adding the closing edge.
                for (int i = 0; i < p->m_count; ++i)
                    add(b2Mul(xf, p->m_vertices[i]), b2Mul(xf, p->m_vertices[(i + 1) % p->m_count]));
            }
        }
    }
}
