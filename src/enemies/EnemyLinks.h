#pragma once
// Small look-ups shared by the plant, the projectiles and the bosses: the hero and the damage of
// the hero's current projectile.

class GameObject;
class MovementPlayer;

namespace enemylinks {

/// The hero object: the camera's player when the camera is set up, else the object "Player".
GameObject* hero();
/// The damage of the hero's current weapon from the projectile that started last; 0 before any.
float projectileDamage();
/// The hero component of `object`, or null.
MovementPlayer* heroOf(GameObject* object);
} // namespace enemylinks
