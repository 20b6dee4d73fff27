#pragma once
// World-wide physics settings and queries: gravity, the layer matrix, per-pair ignores, ray casts
// and overlap tests. Layers are GameObject::layer (0..31); a layer mask has bit i for layer i.
// Queries see the bodies as the last fixed step (or syncTransforms) left them.

#include "platform/core/Object.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

class Collider;
class Rigidbody;
class Transform;
struct Ray;

constexpr uint32_t allLayers = 0xFFFFFFFFu;

/// The nearest hit of a ray cast.
struct RaycastHit {
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody; // the hit collider's body, if any
    glm::vec2 point{0.0f};    // world, metres
    glm::vec2 normal{0.0f};   // the surface normal at the hit; zero for a ray along z
    float distance = 0;       // from the ray's origin, metres
    Transform* transform() const;
};

/// A line segment of the collider outlines, for a debug overlay.
struct PhysicsDebugLine {
    glm::vec2 a, b;
    enum class Style { Static, Kinematic, Dynamic, Sleeping, Trigger } style;
};

class Physics {
public:
    static glm::vec2 gravity();
    /// World gravity in m/s²; wakes every body.
    static void setGravity(glm::vec2 g);

    /// Colliders on layers a and b stop (or resume) meeting; existing contacts end at the next step.
    static void ignoreLayerCollision(int a, int b, bool ignore = true);
    static bool getIgnoreLayerCollision(int a, int b);
    /// These two colliders stop (or resume) meeting, whatever their layers.
    static void ignoreCollision(Collider* a, Collider* b, bool ignore = true);
    static bool getIgnoreCollision(const Collider* a, const Collider* b);

    /// The nearest collider a ray meets within maxDistance metres; triggers only when asked.
    /// A ray that starts inside a collider does not hit that collider.
    static bool raycast(glm::vec2 origin, glm::vec2 direction, float maxDistance = 1e6f,
                        uint32_t layerMask = allLayers, RaycastHit* hit = nullptr,
                        bool includeTriggers = false);
    /// A 3D ray (a camera's ray through a screen point) against colliders extruded along z. A ray
    /// along z hits the collider under its x-y point that is nearest along the ray (by object z).
    static bool raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance = 1e6f,
                        uint32_t layerMask = allLayers, RaycastHit* hit = nullptr,
                        bool includeTriggers = false);
    /// A camera's ray through a screen point (Camera::screenPointToRay).
    static bool raycast(const Ray& ray, float maxDistance = 1e6f, uint32_t layerMask = allLayers,
                        RaycastHit* hit = nullptr, bool includeTriggers = false);
    /// The collider under a world point; with several, the one with the smallest object z
    /// (nearest a camera looking along +z). Null if none.
    static Collider* overlapPoint(glm::vec2 point, uint32_t layerMask = allLayers,
                                  bool includeTriggers = false);
    /// Every collider meeting the circle / the box (angle in degrees).
    static std::vector<Collider*> overlapCircle(glm::vec2 centre, float radius,
                                                uint32_t layerMask = allLayers, bool includeTriggers = false);
    static std::vector<Collider*> overlapBox(glm::vec2 centre, glm::vec2 size, float angle = 0,
                                             uint32_t layerMask = allLayers, bool includeTriggers = false);

    /// Brings bodies up to date with transforms moved since the last step (queries do not).
    static void syncTransforms();

    /// Collider outlines as line segments in world space.
    static void debugLines(std::vector<PhysicsDebugLine>& out);
    /// The outline overlay, drawn over the world by the renderer (the app switches it with
    /// --physics-debug and a key).
    static bool debugDraw();
    static void setDebugDraw(bool on);
};
