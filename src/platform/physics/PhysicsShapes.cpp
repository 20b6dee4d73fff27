// Collider outlines in Box2D: each collider's shape is computed in its body's space from the
// transforms between the collider and the body, with scale baked in (Box2D bodies have no scale).

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CircleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace {
// Builds the Box2D fixtures of a collider in two stages. signature() copies the collider's fields
// and its transform relative to the body into one comparable value, and buildFixtures() takes its
// geometry and material from that value alone. The value is kept in c.shape, so a later sync
// rebuilds only when a fresh signature differs. Both stages need c.body to be set already, with
// its scale read from the transform.
constexpr float minHalfExtent = 0.005f; // m; Box2D welds polygon points closer than this

b2Vec2 b2(glm::vec2 v) {
    return {v.x, v.y};
}
glm::vec2 perp(glm::vec2 v) {
    return {-v.y, v.x};
}

float cross(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

/// A unit vector along v, or `fallback` when v is (near) zero.
glm::vec2 unitOr(glm::vec2 v, glm::vec2 fallback) {
    float l = glm::length(v);
    return l > 1e-9f ? v / l : fallback;
}
} // namespace

ShapeSignature PhysicsWorld::signature(const PhysicsCollider& c) const {
    const Collider& col = *c.collider;
    ShapeSignature s;
    s.kind = col.kind();
    s.trigger = col.isTrigger;
    s.friction = col.friction;
    s.bounciness = col.bounciness;
    switch (s.kind) {
    case ColliderKind::Box: {
        auto& b = static_cast<const BoxCollider&>(col);
        s.size = b.size;
        s.offset = b.offset;
        break;
    }
    case ColliderKind::Circle: {
        auto& b = static_cast<const CircleCollider&>(col);
        s.radius = b.radius;
        s.offset = b.offset;
        break;
    }
    case ColliderKind::Capsule: {
        auto& b = static_cast<const CapsuleCollider&>(col);
        s.size = b.size;
        s.offset = b.offset;
        s.direction = static_cast<int>(b.direction);
        break;
    }
    }
    // From the collider's object up to (not including) the body's object: exact when nothing
    // between them moved, so an unchanged child never rebuilds.
    const Transform* bodyT = c.body->transform;
    glm::mat4 rel(1.0f);
    // Each parent is multiplied on the left, so points go from the collider outward. When the
    // collider sits on the body's own object, the loop does not run and rel stays the identity.
    for (const Transform* t = c.transform; t && t != bodyT; t = t->parent())
        rel = t->localMatrix() * rel;
    // The body carries only position and rotation, so its world scale is applied last. With scale
    // (2, 1), a child at local (3, 1) gets origin (6, 1).
    glm::mat2 scale(c.body->scale.x, 0, 0, c.body->scale.y);
    s.toBody = scale * glm::mat2(glm::vec2(rel[0]), glm::vec2(rel[1]));
    s.origin = scale * glm::vec2(rel[3]);
    return s;
}

void PhysicsWorld::buildFixtures(PhysicsCollider& c, const ShapeSignature& s) {
    destroyFixtures(c);
    c.shape = s;
    c.isTrigger = s.trigger;
    // The contact filter reads layer and isTrigger through the fixtures, so both are set before
    // new pairs are looked for.
    c.layer = c.collider->gameObject()->layer;

    const glm::mat2& m = s.toBody;
    glm::vec2 centre = m * s.offset + s.origin;
    glm::vec2 ax = m[0], ay = m[1]; // the collider's unit x and y axes in body space
    bool tooSmall = false;
    // Written so that NaN fails the test and is clamped as well.
    auto clampHalf = [&](float h) {
        if (h >= minHalfExtent) return h;
        tooSmall = true;
        return minHalfExtent;
    };

    std::vector<b2PolygonShape> polys;
    std::vector<b2CircleShape> circles;
    auto addCircle = [&](glm::vec2 at, float r) {
        b2CircleShape shape;
        shape.m_p = b2(at);
        shape.m_radius = clampHalf(r);
        circles.push_back(shape);
    };
    auto addBox = [&](glm::vec2 at, glm::vec2 ex, glm::vec2 ey) {
        // ex, ey: half-extent vectors, possibly skewed by a non-uniform parent scale.
        float lx = glm::length(ex), ly = glm::length(ey);
        glm::vec2 ux = unitOr(ex, {1, 0}), uy = unitOr(ey, perp(ux));
        ex = ux * clampHalf(lx);
        ey = uy * clampHalf(ly);
        // Nearly parallel edges would enclose no area, which Box2D cannot use as a polygon, so ey
        // is turned square to ex and keeps its length.
        if (std::abs(cross(ex, ey)) < minHalfExtent * minHalfExtent) ey = perp(ux) * glm::length(ey);
        b2Vec2 pts[4] = {b2(at - ex - ey), b2(at + ex - ey), b2(at + ex + ey), b2(at - ex + ey)};
        b2PolygonShape shape;
        // Set computes the convex hull itself, so a mirrored scale that reverses the corner order
        // does no harm.
        shape.Set(pts, 4);
        polys.push_back(shape);
    };

    switch (s.kind) {
    case ColliderKind::Box:
        addBox(centre, ax * (s.size.x * 0.5f), ay * (s.size.y * 0.5f));
        break;
    case ColliderKind::Circle:
        // A circle stays round under uneven scale by following the longer axis: radius 0.5 with
        // axis lengths 2 and 1 gives 1.
        addCircle(centre, std::abs(s.radius) * std::max(glm::length(ax), glm::length(ay)));
        break;
    case ColliderKind::Capsule: {
        bool vertical = s.direction == static_cast<int>(CapsuleDirection::Vertical);
        glm::vec2 across = vertical ? ax * (s.size.x * 0.5f) : ay * (s.size.y * 0.5f);
        glm::vec2 along = vertical ? ay * (s.size.y * 0.5f) : ax * (s.size.x * 0.5f);
        float r = glm::length(across);
        float half = glm::length(along);
        // With no straight part left, one circle covers the larger extent. Otherwise, an unscaled
        // vertical capsule of size (1, 2) has r = 0.5 and half = 1, giving circles 0.5 above and
        // below the centre and a 1 by 1 box between them.
        if (half - r < minHalfExtent) {
            addCircle(centre, std::max(r, half));
        } else {
            glm::vec2 dir = along / half;
            glm::vec2 seg = dir * (half - r);
            addCircle(centre + seg, r);
            addCircle(centre - seg, r);
            addBox(centre, perp(dir) * r, seg);
        }
        break;
    }
    }
    if (tooSmall && !c.warnedSize) {
        c.warnedSize = true;
        Log::error(cat("physics: collider on '", c.collider->gameObject()->name,
                       "' is smaller than 1 cm across (size or scale near 0); using 1 cm"));
    }

    b2FixtureDef def;
    def.density = s.trigger ? 0.0f : 1.0f; // triggers add no mass
    def.friction = s.friction;
    def.restitution = s.bounciness;
    def.isSensor = s.trigger;
    // rec() turns this back into the collider record. Records are held by unique_ptr, so the
    // address survives moves within colliders_.
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    for (auto& p : polys) {
        // CreateFixture clones the shape, so pointing at a local is enough.
        def.shape = &p;
        c.fixtures.push_back(c.body->body->CreateFixture(&def));
    }
    for (auto& ci : circles) {
        def.shape = &ci;
        c.fixtures.push_back(c.body->body->CreateFixture(&def));
    }
    c.body->massDirty = true;
    // stamp_ rises only after Box2D has stepped, so stamp_ + 1 names the step these fixtures first
    // take part in.
    c.body->movedAt = stamp_ + 1;
    c.body->body->SetAwake(true);
    wakeTouching(*c.body);
    needNewContacts_ = true;
}
