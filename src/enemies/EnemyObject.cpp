#include "enemies/EnemyObject.h"

#include "enemies/EnemyBullet.h"
#include "enemies/EnemyLinks.h"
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
    // The dinosaur is reached by its registered name: its fields shootNumber and Fliped.
    Component* dino = parent ? enemylinks::componentNamed(parent->gameObject(), "SmallEnemy") : nullptr;
    if (!dino) return;
    const int shootNumber = enemylinks::intField(dino, "shootNumber", 0);
    if (shootNumber == 1) {
        enemylinks::setIntField(dino, "shootNumber", 0);
        return;
    }
    if (shootNumber != 0) return;
    GameObject* templ = DianoBullet.get();
    if (!templ) {
        Log::error("EnemyObject on '" + gameObject()->name + "': DianoBullet is not set; no shot");
        return;
    }
    GameObject* shot = Instantiate(templ, transform()->position(), glm::quat(1, 0, 0, 0));
    if (auto* bullet = shot->getComponent<EnemyBullet>()) bullet->flip(enemylinks::boolField(dino, "Fliped", false));
    Destroy(shot, DestroyTime);
}

void EnemyObject::onTriggerEnter(Collider& other) { touched(other.gameObject()); }

void EnemyObject::onCollisionEnter(Collision& collision) { touched(collision.gameObject); }

void EnemyObject::touched(GameObject* other) {
    if (!other || other->name != "Destory") return;
    Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) t->getChild(i)->gameObject()->setActive(false);
}
