#pragma once
// Small look-ups shared by the plant, the projectiles and the bosses: the hero and the damage of
// the hero's current projectile.

#include <glm/vec3.hpp>

class GameObject;
class MovementPlayer;

namespace enemylinks {

/// The hero object: the camera's player when the camera is set up, else the object "Player".
GameObject* hero();
/// The damage of the hero's current weapon from the projectile that started last; 0 before any.
float projectileDamage();
/// The middle of the hero's body in world units: its position (at the feet) raised by the offset
/// of its collider, the height a shot aimed at the hero should fly at.
glm::vec3 heroAimPoint(GameObject* heroObject);
/// The hero component of `object`, or null.
MovementPlayer* heroOf(GameObject* object);
} // namespace enemylinks
