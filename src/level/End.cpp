/*
 * Hides and disables the walk-back button when the hero enters the trigger, and brings it back
 * when he leaves.
 */
#include "level/End.h"

#include "hero/MovementPlayer.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/Button.h"

REFLECT_COMPONENT(End) {
    t.field("obj", &End::obj);
    t.field("back", &End::back);
}

void End::onTriggerEnter(Collider& other) {
    if (!other.gameObject()->compareTag("Hero")) return;
    if (Button* b = back.get()) {
        b->interactable = false;
        b->gameObject()->setActive(false);
    }
    // A walk back already under way has to end here too, because the button that steers it has
    // just been hidden.
    if (MovementPlayer* hero = obj.get()) hero->back = false;
}

void End::onTriggerExit(Collider& other) {
    if (!other.gameObject()->compareTag("Hero")) return;
    if (Button* b = back.get()) {
        b->interactable = true;
        b->gameObject()->setActive(true);
    }
    if (MovementPlayer* hero = obj.get()) hero->back = false;
}
