// Trigger zones with their own behaviour: the pressure plate and its gate, the weapon pick-ups,
// the snake's striking zone and the boss's activation zone.

#include "enemies/BossEnemyBase.h"
#include "enemies/SnakeEnemyScript.h"
#include "hero/Initialization.h"
#include "hero/PlayerManeger.h"
#include "enemies/TrigerHandler.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"
#include "hero/Progress.h"
#include "shell/SoundManeger.h"

namespace {
void playState(GameObject* g, const char* state) {
    if (!g) return;
    if (Animator* a = g->getComponent<Animator>(); a && a->controller) a->play(state);
}
} // namespace

// ---- pressure plate ----------------------------------------------------------------------

GameObject* TrigerHandler::plateGate() const {
    Transform* parent = gameObject()->transform().parent();
    // The gate is found by position, so reordering the parent's children makes another object the
    // gate.
    if (!parent || parent->childCount() == 0) return nullptr;
    return parent->getChild(0)->gameObject();
}

bool TrigerHandler::gateShut(GameObject* gate) {
    // The open animation switches the gate's child 1 (its bars) off, the close one on again.
    return gate && gate->transform().childCount() > 1 && gate->transform().getChild(1)->gameObject()->activeInHierarchy();
}

void TrigerHandler::pressPlate() {
    playState(gameObject(), "TriggeredGateTrigger");
    GameObject* gate = plateGate();
    // A gate that is still open is left as it is, so stepping back on the plate before it shuts
    // does not replay the opening.
    if (gateShut(gate)) playState(gate, "TriggeredGate");
}

void TrigerHandler::leavePlate() {
    if (DumbDoor) {
        // The early return skips both the plate's release animation and the closing routine, so
        // the gate stays open.
        DumbDoorOpened = true;
        return;
    }
    playState(gameObject(), "TriggeredGateTriggerOff");
    startRoutine(closeGateLater());
}

Routine TrigerHandler::closeGateLater() {
    co_await WaitForSeconds(plateCloseDelay);
    // Gate and bars are looked up after the wait, since their state may have changed meanwhile.
    // Leaving twice within a second starts two routines; once the bars are back on, the later one
    // plays nothing.
    GameObject* gate = plateGate();
    if (!DumbDoor && gate && !gateShut(gate)) playState(gate, "TriggeredGateOff");
}

// ---- weapon pick-ups ---------------------------------------------------------------------

void TrigerHandler::collectHammer() {
    if (SoundManeger* sound = SoundManeger::find()) sound->PlaySFX(weaponCue);
    PlayerManeger::HammerReady = true;
    PlayerManeger::Projectile = 1;
    Progress::set(Progress::Key::HammerButton, 1);
    PlayerManeger::switchWeapon(1);
    // This number is not the projectile kind: the hammer is kind 1 and inventory 1, while fire is
    // kind 0 and inventory 2.
    PlayerManeger::WeaponInventory(1);
    if (Initialization* init = Initialization::instance.get()) init->LoadWeapons();
    Destroy(gameObject());
}

void TrigerHandler::collectFire() {
    if (SoundManeger* sound = SoundManeger::find()) sound->PlaySFX(weaponCue);
    PlayerManeger::FireReady = true;
    PlayerManeger::Projectile = 0;
    Progress::set(Progress::Key::FireButton, 1);
    PlayerManeger::switchWeapon(0);
    PlayerManeger::WeaponInventory(2);
    // Called after the flags, the stored button and the selection are set, so the reload sees the
    // new weapon.
    if (Initialization* init = Initialization::instance.get()) init->LoadWeapons();
    Destroy(gameObject());
}

// ---- snake zone --------------------------------------------------------------------------

void TrigerHandler::faceAndStrike(GameObject* hero) {
    Transform& t = gameObject()->transform();
    const float zoneX = t.position().x, heroX = hero->transform().position().x;
    // The flag makes each change of side mirror the zone once, although this runs on every stay.
    // With the zone at x 5 and the hero at 8, a scale of 1 becomes -1; when the hero reaches 3 it
    // returns to 1. Equal x changes nothing.
    if (!flipped && zoneX < heroX) {
        t.localScale.x = -t.localScale.x;
        flipped = true;
    } else if (heroX < zoneX && flipped) {
        t.localScale.x = -t.localScale.x;
        flipped = false;
    }
    snakeAttack();
}

void TrigerHandler::snakeAttack() {
    // The snake is a descendant, so it was mirrored together with the zone before striking.
    if (auto* snake = gameObject()->getComponentInChildren<SnakeEnemyScript>()) snake->attack();
}

// ---- boss zone ---------------------------------------------------------------------------

BossEnemyBase* TrigerHandler::bossBody() const {
    Transform* root = gameObject()->transform().parent();
    if (!root || root->childCount() < 2) return nullptr;
    GameObject* body = root->getChild(1)->gameObject();
    // Which boss the body must carry follows the scene's names; another kind there is a wrong
    // layout, and the zone then leaves it alone.
    const char* expected = body->name == "BossShooting"              ? "ShootingBossEnemy"
                           : root->gameObject()->name == "BossBlue" ? "Orcenemyboss"
                                                                     : "BossEnemy";
    // The type name must match exactly; a boss component of another kind is passed over and the
    // caller gets null.
    for (BossEnemyBase* boss : body->getComponents<BossEnemyBase>())
        if (boss->type() && boss->type()->name == expected) return boss;
    return nullptr;
}

void TrigerHandler::bossTracks(GameObject* hero, bool follow) {
    BossEnemyBase* boss = bossBody();
    if (!boss) return;
    boss->FollowPlayer = follow;
    if (hero) boss->Flip(hero);
}
