/*
 * Answers the hero entering and leaving a sensor by acting on the parent platform: its colliders,
 * its mover, its fall and the hero's place in the hierarchy. Entry picks one of three behaviours
 * from the names of the platform and its parent, and exit undoes the carrying and the solidity.
 * DetatchPlayer ends this cycle for good through NoStickAgain.
 */
#include "enemies/MovingPlatformScript.h"

#include "enemies/PatrollingEnemy.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(MovingPlatformScript) {
    t.field("Stick", &MovingPlatformScript::Stick);
    t.field("Player", &MovingPlatformScript::Player);
    t.field("Dropable", &MovingPlatformScript::Dropable);
    t.field("Droptime", &MovingPlatformScript::Droptime);
    t.field("NoStickAgain", &MovingPlatformScript::NoStickAgain);
    t.handler("DetatchPlayer", &MovingPlatformScript::DetatchPlayer);
}

namespace {
bool isHero(const Collider& c) {
    return c.gameObject() && c.gameObject()->compareTag("Hero");
}
} // namespace

GameObject* MovingPlatformScript::platform() const {
    Transform* parent = transform()->parent();
    return parent ? parent->gameObject() : nullptr;
}

// Both boxes are switched together, since one left on would still block the hero; a missing box is
// skipped.
void MovingPlatformScript::setColliders(bool on) const {
    GameObject* p = platform();
    if (!p) return;
    if (auto* box = p->getComponent<BoxCollider>()) box->setEnabled(on);
    if (p->transform().childCount() > 0)
        if (auto* box = p->transform().getChild(0)->gameObject()->getComponent<BoxCollider>()) box->setEnabled(on);
}

void MovingPlatformScript::startMover() const {
    if (GameObject* p = platform())
        if (auto* mover = p->getComponent<PatrollingEnemy>()) mover->setEnabled(true);
}

void MovingPlatformScript::carryHero(GameObject& hero) const {
    if (GameObject* p = platform()) hero.transform().setParent(&p->transform(), true);
}

void MovingPlatformScript::onTriggerEnter(Collider& other) {
    if (!isHero(other)) return;
    GameObject* hero = other.gameObject();
    // Recorded before the early returns, because DetatchPlayer later finds its hero through this
    // field.
    Player = hero;
    if (NoStickAgain) return;
    GameObject* p = platform();
    if (!p) {
        Log::error(cat(gameObject()->name, ": MovingPlatformScript has no platform (parent); the sensor does nothing"));
        return;
    }
    // The parent's name is tested before the platform's own, so a "DropDown" platform under
    // "JumpThrough" never starts its fall here.
    Transform* above = p->transform().parent();
    if (above && above->gameObject()->name == "JumpThrough") {
        if (Stick) {
            startMover();
            carryHero(*hero);
        }
        setColliders(true);
    } else if (p->name == "DropDown") {
        setColliders(true);
        // Leaving the sensor does not stop this countdown: the platform falls even if the hero has
        // jumped off.
        startRoutine(drop());
    } else {
        if (Stick) carryHero(*hero);
        startMover();
        setColliders(true);
    }
}

void MovingPlatformScript::onTriggerExit(Collider& other) {
    if (!isHero(other)) return;
    // Only a hero riding this platform is let go: it may already stand on the next one.
    GameObject* p = platform();
    if (Stick && p)
        if (GameObject* hero = other.gameObject(); hero->transform().parent() == &p->transform())
            hero->transform().setParent(nullptr, true);
    setColliders(false);
}

void MovingPlatformScript::DetatchPlayer() {
    GameObject* hero = Player.get();
    // A hero without a parent leaves everything unchanged, NoStickAgain included, so a later
    // arrival can still ride.
    if (!hero || !hero->transform().parent()) return;
    hero->transform().setParent(nullptr, true);
    setColliders(false);
    // From now on onTriggerEnter returns before it reaches setColliders(true), so the sensor no
    // longer makes the platform solid.
    NoStickAgain = true;
}

Routine MovingPlatformScript::drop() {
    co_await WaitForSeconds(Droptime);
    // Looked up after the wait, as the parent may have changed in the meantime.
    GameObject* p = platform();
    if (!p) co_return;
    if (auto* body = p->getComponent<Rigidbody>()) {
        // Gravity has no effect on a kinematic body, so both flags must change for the platform to
        // fall.
        body->isKinematic = false;
        body->useGravity = true;
    }
    setColliders(false);
}
