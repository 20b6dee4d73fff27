/*
 * Gives the level controller this object as its checkpoint when a collider tagged "Hero" first
 * enters, with a sound and the flag's Animator switched on.
 */
#include "level/Checkpoint.h"
#include "level/Singles.h"

#include "level/LevelManeger.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"
#include "shell/SoundManeger.h"

REFLECT_COMPONENT(Checkpoint) {
    t.field("trigger", &Checkpoint::trigger);
}

void Checkpoint::onTriggerEnter(Collider& other) {
    // The hero carries several colliders, so `trigger` also keeps the later ones from repeating
    // all this.
    if (trigger || !other.gameObject()->compareTag("Hero")) return;
    if (SoundManeger* sound = SoundManeger::find()) sound->PlaySFX(16);
    Transform& t = gameObject()->transform();
    if (t.childCount() > 0)
        if (auto* flag = t.getChild(0)->gameObject()->getComponent<Animator>()) flag->setEnabled(true);
    if (LevelManeger* level = Singles::level()) level->Checkpoint = gameObject();
    trigger = true;
}
