#include "enemies/EnemyLinks.h"

#include "hero/BulletScript.h"
#include "hero/MovementPlayer.h"
#include "hero/PlayerManeger.h"
#include "level/CameraMovement.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"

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

Component* componentNamed(const GameObject* object, const char* typeName) {
    if (!object) return nullptr;
    for (auto& c : object->components())
        for (const TypeInfo* t = c->type(); t; t = t->baseType())
            if (t->name == typeName) return c.get();
    return nullptr;
}

namespace {
template <class T>
T* fieldOf(const Component* c, const char* field, Kind kind) {
    if (!c || !c->type()) return nullptr;
    const FieldInfo* f = c->type()->field(field);
    if (!f || f->isStatic() || f->isProperty() || f->type->kind != kind) return nullptr;
    return static_cast<T*>(f->address(const_cast<Component*>(c)));
}
} // namespace

int intField(const Component* c, const char* field, int fallback) {
    const int* v = fieldOf<int>(c, field, Kind::Int);
    return v ? *v : fallback;
}

bool boolField(const Component* c, const char* field, bool fallback) {
    const bool* v = fieldOf<bool>(c, field, Kind::Bool);
    return v ? *v : fallback;
}

void setIntField(Component* c, const char* field, int value) {
    if (int* v = fieldOf<int>(c, field, Kind::Int)) *v = value;
}

} // namespace enemylinks
