#include "enemies/EnemyLinks.h"

#include "hero/BulletScript.h"
#include "hero/MovementPlayer.h"
#include "hero/PlayerManeger.h"
#include "level/CameraMovement.h"
#include "platform/core/GameObject.h"

namespace enemylinks {

GameObject* hero() {
    if (CameraMovement* camera = CameraMovement::instance.get())
        if (GameObject* p = camera->player.get()) return p;
    return GameObject::Find("Player");
}

float projectileDamage() {
    BulletScript* last = BulletScript::instance.get();
    return last ? last->damageFor(PlayerManeger::Projectile) : 0.0f;
}

MovementPlayer* heroOf(GameObject* object) { return object ? object->getComponentInParent<MovementPlayer>() : nullptr; }

} // namespace enemylinks
