/*
 * Pays a coin to the hero on touch, and moves it there while a magnet pull is on. At the start it
 * looks up the hero and the animation trigger's id, then sets which layers and collider pairs pass
 * through each other; the layer part is repeated by update. A pull begun by magnetActive is stored
 * in two fields, which update reads to carry it on. Counted guards the payout, because the coin
 * outlives its collection by destroyDelay.
 */
#include "hero/Coins.h"

#include "hero/PlayEvents.h"
#include "level/Singles.h"

#include "hero/MovementPlayer.h"
#include "hero/PowerUps.h"
#include "level/GameLayers.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/Text.h"
#include "shell/SoundManeger.h"

#include <glm/geometric.hpp>
#include <string>

REFLECT_COMPONENT(Coins) {
    t.field("Anim", &Coins::Anim);
    t.field("Player", &Coins::Player);
    t.field("JumpPower", &Coins::JumpPower);
    t.field("Jumping", &Coins::Jumping);
    t.field("Value", &Coins::Value);
    t.field("magnetAcitve", &Coins::magnetAcitve);
    t.field("Counted", &Coins::Counted);
    t.field("speedMagnet", &Coins::speedMagnet);
    t.field("DestroyHash", &Coins::DestroyHash);
}

namespace {
constexpr int coinCue = 8;
} // namespace

void Coins::start() {
    Anim = getComponent<Animator>();
    Player = Singles::heroObject();
    DestroyHash = Animator::stringToHash("Destroy");
    ignoreEnemyLayers();
    // Needs Player, which is set above; without a hero no collider pair is ignored.
    if (Jumping) ignoreHeroBody();
}

void Coins::update() {
    // Again every frame: a level-up or a hurt window may have rewritten the layer matrix.
    ignoreEnemyLayers();
    if (magnetAcitve) magnetActive(speedMagnet);
}

void Coins::ignoreEnemyLayers() const {
    Physics::ignoreLayerCollision(GameLayer::Coin, GameLayer::Enemy, true);
    Physics::ignoreLayerCollision(GameLayer::Coin, GameLayer::HeroProjectile, true);
}

// A bouncing coin's solid collider would otherwise stop the hero like a wall.
void Coins::ignoreHeroBody() const {
    GameObject* hero = Player.get();
    if (!hero) return;
    for (Collider* mine : gameObject()->getComponents<Collider>()) {
        // The trigger is left out because it reports the hero's touch to onTriggerEnter; ignoring
        // it as well would leave the coin uncollectable.
        if (mine->isTrigger) continue;
        for (Collider* theirs : hero->getComponentsInChildren<Collider>(true)) Physics::ignoreCollision(mine, theirs);
    }
}

void Coins::magnetActive(float speed) {
    magnetAcitve = true;
    speedMagnet = speed;
    GameObject* hero = Player.get();
    if (!hero) return;
    Transform* t = transform();
    const glm::vec3 from = t->position();
    const glm::vec3 to = hero->transform().position();
    const glm::vec3 gap = to - from;
    const float distance = glm::length(gap);
    const float step = speed * Time::deltaTime();
    // Lands exactly on the hero when the rest of the way fits in this frame. At speed 10 and 0.02
    // s the step is 0.2: from 5 away the coin covers 0.04 of the gap, from 0.1 away it takes the
    // hero's position.
    t->setPosition(distance <= step || distance <= 0 ? to : from + gap * (step / distance));
}

void Coins::onTriggerEnter(Collider& other) {
    GameObject* o = other.gameObject();
    if (!o->compareTag("Hero")) return;
    if (SoundManeger* sound = SoundManeger::find()) sound->PlaySFX(coinCue);
    MovementPlayer* hero = o->getComponentInParent<MovementPlayer>();
    if (!hero || Counted) return;
    const PowerUps* powers = hero->powerUps();
    // Only the coins double: Value 5 pays 10 with power2x on, while the score below still rises by
    // 20.
    hero->CoinsCount += powers && powers->power2x ? 2 * Value : Value;
    Counted = true;
    MovementPlayer::Score += scorePerCoin;
    if (Text* label = hero->CoinsText.get()) label->text = " " + std::to_string(hero->CoinsCount);
    PlayEvents::coinTaken().emit();
    if (Animator* a = Anim.get(); a && a->controller) a->setTrigger(DestroyHash);
    Destroy(gameObject(), destroyDelay);
}

void Coins::onCollisionEnter(Collision& collision) {
    if (!Jumping || !collision.gameObject || !collision.gameObject->compareTag("platform")) return;
    if (auto* body = getComponent<Rigidbody>()) {
        body->setVelocity({0, 0});
        body->setVelocity({0, JumpPower});
    }
}
