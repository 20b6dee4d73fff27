#pragma once
// One component for every trigger zone of a level; the zone's tag (or, for the pressure plate,
// its object name "TriggerDoorTrigger") picks what it does when the hero walks in, stays and
// leaves. Zones that need the player's consent (houses, doors, cages, the finish gate) arm the
// level controller's action button; the others run LevelManeger::LvlToSub at once.
//
// Layouts the zones rely on:
// - pressure plate: the plate and its gate are siblings; the gate is child 0 of the plate's
//   parent, has an Animator, and its own child 1 is active while the gate is shut;
// - cages: the zone carries the cage's Animator (trigger "Free") and sits under the cage's root;
//   `anim` / `anim2` hold the caged animal's Animator (bool "Hope");
// - snake zone: the SnakeEnemyScript is a descendant of the zone;
// - boss zone: zone and boss body are children of one boss root, the body is child 1.
//
// Split by concern: TrigerHandler.cpp (notices and the check order), TrigerHandlerZones.cpp
// (plate, weapons, snake and boss).

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Animator;
class BossEnemyBase;
class GameObject;
class LevelManeger;

class TrigerHandler : public Component {
public:
    Ref<Animator> anim;          // the caged animal's hope, for zones tagged "Cage"
    Ref<Animator> anim2;         // the same for zones tagged "CageMonkey"
    Ref<Animator> anim3;         // kept for the scenes; the zone does not read it
    bool DumbDoor = false;       // a plate whose gate stays open once opened
    bool DumbDoorOpened = false; // such a plate has been left: it no longer reacts
    Ref<LevelManeger> obj;       // the level controller on the object tagged "MainCamera"
    bool flipped = false;        // the snake zone is mirrored to face a hero on its right

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    /// Animation event of the snake zone: the snake among the zone's descendants strikes.
    void snakeAttack();

    static constexpr float plateCloseDelay = 1.0f; // s of game time between leaving a plate and its gate shutting
    static constexpr int weaponCue = 7;            // sound of a weapon pick-up

private:
    void offerAction(int number);
    void runAction(int number, bool withZone);
    void hideAction() const;
    void pressPlate();
    void leavePlate();
    Routine closeGateLater();
    GameObject* plateGate() const;
    static bool gateShut(GameObject* gate);
    void collectHammer();
    void collectFire();
    void faceAndStrike(GameObject* hero);
    void bossTracks(GameObject* hero, bool follow);
    BossEnemyBase* bossBody() const;
};
