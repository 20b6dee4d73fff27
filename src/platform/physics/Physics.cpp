/*
 * A static front for game code over the current PhysicsWorld, which is looked up afresh on every
 * call. Without a world, calls that change settings log an error and do nothing, while queries
 * quietly return zero, false, null or an empty list. Ray casts and overlap tests check and convert
 * their arguments here, building Box2D shapes where needed, and leave the search to the world. The
 * debug drawing switch is kept by PhysicsSystem instead.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace {
// `what` names the refused call in the log line; callers must still test the result for null.
PhysicsWorld* worldOrLog(const char* what) {
    PhysicsWorld* w = PhysicsWorld::current();
    if (!w) Log::error(cat("physics: ", what, " without a physics system in this engine; ignored"));
    return w;
}

// Layers run from 0 to 31, one for each bit of a uint32_t layer mask.
bool validLayer(int l) {
    return l >= 0 && l <= 31;
}
} // namespace

Transform* RaycastHit::transform() const {
    // The collider may be gone by the time the hit is read, so null has to be handled here.
    Collider* c = collider.get();
    return c ? c->transform() : nullptr;
}

glm::vec2 Physics::gravity() {
    PhysicsWorld* w = PhysicsWorld::current();
    return w ? w->gravity() : glm::vec2(0.0f);
}

void Physics::setGravity(glm::vec2 g) {
    if (PhysicsWorld* w = worldOrLog("setGravity")) w->setGravity(g);
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
    if (PhysicsWorld* w = worldOrLog("ignoreLayerCollision")) w->ignoreLayerCollision(a, b, ignore);
}

bool Physics::getIgnoreLayerCollision(int a, int b) {
    PhysicsWorld* w = PhysicsWorld::current();
    // Both layers are checked before the world is asked, so an out-of-range layer reads as not
    // ignored.
    return w && validLayer(a) && validLayer(b) && w->layersIgnored(a, b);
}

void Physics::ignoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b) {
        Log::error("physics: ignoreCollision with a missing collider; ignored");
        return;
    }
    if (PhysicsWorld* w = worldOrLog("ignoreCollision")) w->ignoreCollision(*a, *b, ignore);
}

bool Physics::getIgnoreCollision(const Collider* a, const Collider* b) {
    PhysicsWorld* w = PhysicsWorld::current();
    return w && a && b && w->pairIgnored(*a, *b);
}

bool Physics::raycast(glm::vec2 origin, glm::vec2 direction, float maxDistance, uint32_t layerMask,
                      RaycastHit* hit, bool includeTriggers) {
    PhysicsWorld* w = PhysicsWorld::current();
    return w && w->raycast(origin, direction, maxDistance, layerMask, hit, includeTriggers);
}

bool Physics::raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit* hit,
                      bool includeTriggers) {
    return raycast(ray.origin, ray.direction, maxDistance, layerMask, hit, includeTriggers);
}

bool Physics::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t layerMask,
                      RaycastHit* hit, bool includeTriggers) {
    PhysicsWorld* w = PhysicsWorld::current();
    float len = glm::length(direction);
    // Written as !(len > 0) so that a NaN length is refused along with a zero one, before the
    // division below.
    if (!w || !(len > 0)) return false;
    glm::vec3 dir = direction / len;
    // The share of the unit ray that lies in the x-y plane. Direction (3, 0, 4) has length 5 and
    // becomes (0.6, 0, 0.8), so planar is 0.6.
    float planar = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    // A ray this close to the z axis has no usable direction in the plane, and dividing by planar
    // would blow up, so it takes a separate path.
    if (planar < 1e-5f) return w->raycastAlongZ(origin, dir.z, maxDistance, layerMask, hit, includeTriggers);
    // A slanted ray is cast in the plane; distances convert between the plane and the 3D ray.
    bool got = w->raycast({origin.x, origin.y}, {dir.x, dir.y}, maxDistance * planar, layerMask, hit,
                          includeTriggers);
    // With planar 0.6, a maxDistance of 10 is cast as 6 in the plane, and a hit 3 along the plane
    // is reported as 5 along the ray.
    if (got && hit) hit->distance /= planar;
    return got;
}

Collider* Physics::overlapPoint(glm::vec2 point, uint32_t layerMask, bool includeTriggers) {
    PhysicsWorld* w = PhysicsWorld::current();
    return w ? w->overlapPoint(point, layerMask, includeTriggers) : nullptr;
}

std::vector<Collider*> Physics::overlapCircle(glm::vec2 centre, float radius, uint32_t layerMask,
                                              bool includeTriggers) {
    PhysicsWorld* w = PhysicsWorld::current();
    // A zero, negative or NaN radius finds nothing.
    if (!w || !(radius > 0)) return {};
    b2CircleShape shape;
    shape.m_radius = radius;
    b2Transform xf(b2Vec2(centre.x, centre.y), b2Rot(0));
    return w->overlap(shape, xf, layerMask, includeTriggers);
}

std::vector<Collider*> Physics::overlapBox(glm::vec2 centre, glm::vec2 size, float angle, uint32_t layerMask,
                                           bool includeTriggers) {
    PhysicsWorld* w = PhysicsWorld::current();
    if (!w || !(size.x > 0) || !(size.y > 0)) return {};
    b2PolygonShape shape;
    // SetAsBox takes half extents, so a size of 2 by 1 passes 1 and 0.5.
    shape.SetAsBox(size.x * 0.5f, size.y * 0.5f);
    // The angle comes in degrees and b2Rot wants radians: 90 becomes about 1.571.
    b2Transform xf(b2Vec2(centre.x, centre.y), b2Rot(angle * b2_pi / 180.0f));
    return w->overlap(shape, xf, layerMask, includeTriggers);
}

void Physics::syncTransforms() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->syncTransforms();
}

void Physics::debugLines(std::vector<PhysicsDebugLine>& out) {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->debugLines(out);
}

bool Physics::debugDraw() {
    PhysicsSystem* s = PhysicsSystem::current();
    return s && s->debugDraw();
}

void Physics::setDebugDraw(bool on) {
    if (worldOrLog("setDebugDraw")) PhysicsSystem::current()->setDebugDraw(on);
}
