/*
 * Answers each query from the live singletons and components at the moment of the call and stores
 * nothing, so a result can change between frames and can be null or zero.
 */
#include "enemies/EnemyLinks.h"
#include "level/Singles.h"

#include "hero/BulletScript.h"
#include "hero/MovementPlayer.h"
#include "hero/PlayerManeger.h"
#include "level/CameraMovement.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"

namespace enemylinks {

GameObject* hero() {
    if (CameraMovement* camera = CameraMovement::instance.get())
        if (GameObject* p = camera->player.get()) return p;
    return Singles::heroObject();
}

float projectileDamage() {
    BulletScript* last = BulletScript::instance.get();
    return last ? last->damageFor(PlayerManeger::Projectile) : 0.0f;
}

// A capsule's offset wins over a box's, and with neither the bare position is returned. For a hero
// at (3, 2), unrotated and unscaled, an offset of (0, 1) gives (3, 3).
glm::vec3 heroAimPoint(GameObject* heroObject) {
    if (!heroObject) return glm::vec3(0);
    Transform& t = heroObject->transform();
    glm::vec2 offset{0.0f};
    if (auto* capsule = heroObject->getComponent<CapsuleCollider>()) offset = capsule->offset;
    else if (auto* box = heroObject->getComponent<BoxCollider>()) offset = box->offset;
    return t.transformPoint({offset.x, offset.y, 0.0f});
}

MovementPlayer* heroOf(GameObject* object) { return object ? object->getComponentInParent<MovementPlayer>() : nullptr; }

} // namespace enemylinks
