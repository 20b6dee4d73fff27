// Trigger zones: the notices and the order in which a zone's tag and name are checked.

#include "enemies/TrigerHandler.h"
#include "level/Singles.h"

#include "hero/MovementPlayer.h"
#include "hero/PlayerManeger.h"
#include "level/LevelManeger.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(TrigerHandler) {
    t.field("anim", &TrigerHandler::anim);
    t.field("anim2", &TrigerHandler::anim2);
    t.field("anim3", &TrigerHandler::anim3);
    t.field("DumbDoor", &TrigerHandler::DumbDoor);
    t.field("DumbDoorOpened", &TrigerHandler::DumbDoorOpened);
    t.field("obj", &TrigerHandler::obj);
    t.field("flipped", &TrigerHandler::flipped);
    t.handler("snakeAttack", &TrigerHandler::snakeAttack);
}

namespace {
constexpr int hazardDamage = 1; // health a hurting zone takes per hit

void setHope(const Ref<Animator>& animal, bool on) {
    if (Animator* a = animal.get()) a->setBool("Hope", on);
}
} // namespace

void TrigerHandler::start() {
    obj = Singles::level();
    // Without the controller offerAction and runAction return silently, while the plate, weapon,
    // snake and boss zones do not use obj and keep working.
    if (!obj)
        Log::error(cat(gameObject()->name, ": TrigerHandler: no LevelManeger on \"Main Camera\"; ",
                       "the zone's actions cannot run"));
    GameObject* zone = gameObject();
    if (zone->compareTag("HammerCollect")) {
        // The two thresholds differ: with WeaponsUnlocked at 1 the hammer pick-up is removed and
        // the fire one stays; at 2 both go.
        if (PlayerManeger::WeaponsUnlocked > 0) Destroy(zone);
    } else if (zone->compareTag("FireCollect")) {
        if (Animator* a = getComponent<Animator>(); a && a->controller) a->play("WeaponCollectAnimFire");
        if (PlayerManeger::WeaponsUnlocked > 1) Destroy(zone);
    }
}

void TrigerHandler::onTriggerEnter(Collider& other) {
    if (!other.gameObject()->compareTag("Hero")) return;
    GameObject* zone = gameObject();
    GameObject* heroObject = other.gameObject();
    // This check and the plate check below do not end the method, so a zone matched here still
    // goes through the tag chain. The plate is known by its name, which leaves its tag free for
    // another role.
    if (zone->compareTag("PlayerHurt"))
        if (MovementPlayer* hero = heroObject->getComponentInParent<MovementPlayer>())
            hero->takeDamage(hazardDamage, zone, 0, 0);
    // DumbDoorOpened is set when the hero leaves a DumbDoor plate, so such a plate answers presses
    // only until the first exit.
    if (zone->name == "TriggerDoorTrigger" && !DumbDoorOpened) pressPlate();
    if (zone->compareTag("House")) {
        offerAction(1);
        return;
    }
    if (zone->compareTag("BossHelper")) {
        bossTracks(heroObject, true);
    } else if (zone->compareTag("SubLvlInsta")) {
        runAction(1, true);
    } else if (zone->compareTag("HouseDoor")) {
        offerAction(1);
    } else if (zone->compareTag("Cage")) {
        offerAction(2);
        setHope(anim, true);
    } else if (zone->compareTag("CageMonkey")) {
        offerAction(2);
        setHope(anim2, true);
    } else if (zone->compareTag("Finish")) {
        // Passing false leaves CurrentObject as an earlier zone set it; only the number changes.
        runAction(3, false);
    } else if (zone->compareTag("DieCollider")) {
        runAction(4, false);
    } else if (zone->compareTag("Bomb")) {
        runAction(5, true);
    } else if (zone->compareTag("FinishTrigger")) {
        offerAction(6);
    } else if (zone->compareTag("HammerCollect")) {
        collectHammer();
    } else if (zone->compareTag("FireCollect")) {
        collectFire();
    } else if (zone->compareTag("SnakeHelper")) {
        faceAndStrike(heroObject);
    }
}

// Repeats while the hero stays inside, so what it calls must bear frequent calls: the boss keeps
// turning to the hero, and the snake's own cooldown spaces its strikes.
void TrigerHandler::onTriggerStay(Collider& other) {
    if (!other.gameObject()->compareTag("Hero")) return;
    GameObject* zone = gameObject();
    if (zone->compareTag("BossHelper")) {
        bossTracks(other.gameObject(), true);
    } else if (zone->compareTag("PlayerHurt")) {
        // The hero's hurt window (layers 9 and 10 apart) spaces these hits: hazards sit on layer 10.
        if (MovementPlayer* hero = other.gameObject()->getComponentInParent<MovementPlayer>())
            hero->takeDamage(hazardDamage, zone, 0, 0);
    } else if (zone->compareTag("SnakeHelper")) {
        faceAndStrike(other.gameObject());
    }
}

void TrigerHandler::onTriggerExit(Collider& other) {
    if (!other.gameObject()->compareTag("Hero")) return;
    GameObject* zone = gameObject();
    // A null hero means there is nobody to face, so the boss only stops following and keeps its
    // last direction.
    if (zone->compareTag("BossHelper")) bossTracks(nullptr, false);
    if (zone->name == "TriggerDoorTrigger") leavePlate();
    if (zone->compareTag("House") || zone->compareTag("HouseDoor")) {
        hideAction();
    } else if (zone->compareTag("Cage")) {
        setHope(anim, false);
        hideAction();
    } else if (zone->compareTag("CageMonkey")) {
        setHope(anim2, false);
        hideAction();
    } else if (zone->compareTag("Finish") || zone->compareTag("FinishTrigger") || zone->compareTag("Bomb")) {
        // Finish and Bomb ran their action on entry without showing the button, yet leaving them
        // hides it too, along with anything another zone had offered.
        hideAction();
    }
}

// ---- the level controller ----------------------------------------------------------------

void TrigerHandler::offerAction(int number) {
    LevelManeger* level = obj.get();
    if (!level) return;
    // Number and zone are stored before the button appears, so a press finds both in place. The
    // button comes from LevelManeger::instance, not from obj, and may be absent without stopping
    // the offer from being recorded.
    level->actionNumber = number;
    level->CurrentObject = gameObject();
    if (LevelManeger* live = LevelManeger::instance.get())
        if (GameObject* button = live->Action.get()) button->setActive(true);
}

void TrigerHandler::runAction(int number, bool withZone) {
    LevelManeger* level = obj.get();
    if (!level) return;
    if (withZone) level->CurrentObject = gameObject();
    level->actionNumber = number;
    // Must come last: LvlToSub takes no arguments, so the number and, where wanted, the zone have
    // to be on the controller beforehand.
    level->LvlToSub();
}

void TrigerHandler::hideAction() const {
    if (LevelManeger* live = LevelManeger::instance.get())
        if (GameObject* button = live->Action.get()) button->setActive(false);
}
