/*
 * Turns being switched on into a shot: the parent's SmallEnemy decides whether to fire and which
 * way, and the spawned copy is removed after DestroyTime. Separately, touching an object named
 * "Destory", by trigger or by solid contact, switches off this object's children.
 */
#include "enemies/EnemyObject.h"

#include "enemies/EnemyBullet.h"
#include "enemies/SmallEnemy.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(EnemyObject) {
    t.field("DianoBullet", &EnemyObject::DianoBullet);
    t.field("DestroyTime", &EnemyObject::DestroyTime);
}

void EnemyObject::onEnable() {
    if (gameObject()->name != "BulletLocationDiano") return;
    Transform* parent = transform()->parent();
    SmallEnemy* dino = parent ? parent->gameObject()->getComponent<SmallEnemy>() : nullptr;
    if (!dino) return;
    // The skip is used up here: 1 becomes 0, so this switch-on fires nothing and the next one
    // does. Values other than 0 and 1 hold fire and stay as they are.
    if (dino->shootNumber == 1) {
        dino->shootNumber = 0;
        return;
    }
    if (dino->shootNumber != 0) return;
    GameObject* templ = DianoBullet.get();
    if (!templ) {
        Log::error("EnemyObject on '" + gameObject()->name + "': DianoBullet is not set; no shot");
        return;
    }
    GameObject* shot = Instantiate(templ, transform()->position(), glm::quat(1, 0, 0, 0));
    if (auto* bullet = shot->getComponent<EnemyBullet>()) bullet->flip(dino->Fliped);
    Destroy(shot, DestroyTime);
}

void EnemyObject::onTriggerEnter(Collider& other) { touched(other.gameObject()); }

void EnemyObject::onCollisionEnter(Collision& collision) { touched(collision.gameObject); }

void EnemyObject::touched(GameObject* other) {
    if (!other || other->name != "Destory") return;
    Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) t->getChild(i)->gameObject()->setActive(false);
}
