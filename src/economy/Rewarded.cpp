/*
 * An entry by an object tagged Hero runs the whole payout in one call, from the sound through the
 * coins and the score to the removal, and Counted keeps a later entry from paying twice.
 */
#include "economy/Rewarded.h"

#include "hero/PlayEvents.h"

#include "enemies/EnemyLinks.h"
#include "hero/MovementPlayer.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/Text.h"
#include "shell/SoundManeger.h"

#include <string>

REFLECT_COMPONENT(Rewarded) {
    t.field("Value", &Rewarded::Value);
    t.field("Counted", &Rewarded::Counted);
}

namespace {
constexpr int pickupCue = 8;
constexpr int pickupScore = 20;
} // namespace

void Rewarded::onTriggerEnter(Collider& other) {
    GameObject* o = other.gameObject();
    if (!o->compareTag("Hero")) return;
    if (SoundManeger* sound = SoundManeger::find()) sound->PlaySFX(pickupCue);
    if (Counted) return;
    MovementPlayer* hero = enemylinks::heroOf(o);
    // Leaving here keeps Counted false, so a later touch can still pay.
    if (!hero) return;
    hero->CoinsCount += Value;
    Counted = true;
    MovementPlayer::Score += pickupScore;
    if (Text* label = hero->CoinsText.get()) label->text = " " + std::to_string(hero->CoinsCount);
    PlayEvents::coinTaken().emit();
    // With a parent present the parent goes, and this trigger object goes with it.
    Transform* parent = transform()->parent();
    Destroy(parent ? parent->gameObject() : gameObject());
}
