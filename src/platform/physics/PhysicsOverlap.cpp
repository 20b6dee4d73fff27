// Exact overlap of two collider shapes, for triggers and overlap queries. Box2D's own test pads
// polygons with its 1 cm skin and runs the general distance algorithm; colliders here are only
// convex polygons and circles, for which separating axes are exact and several times faster.

#include "platform/physics/PhysicsWorld.h"

#include <cmath>

namespace {
constexpr float touch = 10.0f * b2_epsilon; // m; touching counts as meeting

struct WorldPolygon {
    b2Vec2 v[b2_maxPolygonVertices];
    b2Vec2 n[b2_maxPolygonVertices];
    int count = 0;
};

WorldPolygon toWorld(const b2PolygonShape& p, const b2Transform& xf) {
    WorldPolygon w;
    w.count = p.m_count;
    for (int i = 0; i < p.m_count; ++i) {
        w.v[i] = b2Mul(xf, p.m_vertices[i]);
        w.n[i] = b2Mul(xf.q, p.m_normals[i]);
    }
    return w;
}

/// Whether some edge normal of `a` separates the two.
bool separatedAlongNormalsOf(const WorldPolygon& a, const WorldPolygon& b) {
    for (int i = 0; i < a.count; ++i) {
        float edge = b2Dot(a.n[i], a.v[i]);
        float nearest = b2Dot(a.n[i], b.v[0]);
        for (int j = 1; j < b.count; ++j)
            nearest = std::min(nearest, b2Dot(a.n[i], b.v[j]));
        if (nearest > edge + touch) return true;
    }
    return false;
}

bool polygonsOverlap(const b2PolygonShape& a, const b2Transform& xa, const b2PolygonShape& b,
                     const b2Transform& xb) {
    WorldPolygon wa = toWorld(a, xa), wb = toWorld(b, xb);
    return !separatedAlongNormalsOf(wa, wb) && !separatedAlongNormalsOf(wb, wa);
}

bool polygonCircleOverlap(const b2PolygonShape& p, const b2Transform& xp, const b2CircleShape& c,
                          const b2Transform& xc) {
    b2Vec2 centre = b2MulT(xp, b2Mul(xc, c.m_p)); // in the polygon's frame
    float r = c.m_radius + touch;
    // Deepest face first: beyond any face by more than r means apart; inside all faces means in.
    int face = 0;
    float separation = -b2_maxFloat;
    for (int i = 0; i < p.m_count; ++i) {
        float s = b2Dot(p.m_normals[i], centre - p.m_vertices[i]);
        if (s > r) return false;
        if (s > separation) separation = s, face = i;
    }
    if (separation <= 0) return true;
    // Outside that face: the nearest point is on its edge (clamped to the corners).
    b2Vec2 v1 = p.m_vertices[face], v2 = p.m_vertices[face + 1 < p.m_count ? face + 1 : 0];
    b2Vec2 edge = v2 - v1;
    float t = b2Clamp(b2Dot(centre - v1, edge) / b2Dot(edge, edge), 0.0f, 1.0f);
    b2Vec2 nearest = v1 + t * edge;
    return b2DistanceSquared(centre, nearest) <= r * r;
}
} // namespace

bool shapesOverlap(const b2Shape& a, const b2Transform& xa, const b2Shape& b, const b2Transform& xb) {
    bool aCircle = a.GetType() == b2Shape::e_circle, bCircle = b.GetType() == b2Shape::e_circle;
    if (aCircle && bCircle) {
        auto& ca = static_cast<const b2CircleShape&>(a);
        auto& cb = static_cast<const b2CircleShape&>(b);
        float r = ca.m_radius + cb.m_radius + touch;
        return b2DistanceSquared(b2Mul(xa, ca.m_p), b2Mul(xb, cb.m_p)) <= r * r;
    }
    if (aCircle)
        return polygonCircleOverlap(static_cast<const b2PolygonShape&>(b), xb,
                                    static_cast<const b2CircleShape&>(a), xa);
    if (bCircle)
        return polygonCircleOverlap(static_cast<const b2PolygonShape&>(a), xa,
                                    static_cast<const b2CircleShape&>(b), xb);
    return polygonsOverlap(static_cast<const b2PolygonShape&>(a), xa, static_cast<const b2PolygonShape&>(b),
                           xb);
}
