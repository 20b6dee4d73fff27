#pragma once
// Small look-ups shared by the plant, the projectiles and the bosses: the hero, the damage of the
// hero's current projectile, and components of kinds built elsewhere in the enemy family that are
// reached by their registered name so this folder's pieces do not depend on each other's headers.

class Component;
class GameObject;
class MovementPlayer;

namespace enemylinks {

/// The hero object: the camera's player when the camera is set up, else the object "Player".
GameObject* hero();
/// The damage of the hero's current weapon from the projectile that started last; 0 before any.
float projectileDamage();
/// The hero component of `object`, or null.
MovementPlayer* heroOf(GameObject* object);
/// The first component of `object` whose registered type (or a base of it) is called `typeName`.
Component* componentNamed(const GameObject* object, const char* typeName);
/// Reads a reflected int or bool field of `c` by name; `fallback` when it has none.
int intField(const Component* c, const char* field, int fallback);
bool boolField(const Component* c, const char* field, bool fallback);
void setIntField(Component* c, const char* field, int value);

} // namespace enemylinks
