// The hero's shots and energy, the hits it takes (with the shield's answers), the flashes, health
// pick-ups and the death that leads to the game-over panel.

#include "hero/MovementPlayer.h"
#include "level/Singles.h"

#include "hero/BulletScript.h"
#include "hero/Initialization.h"
#include "hero/PlayEvents.h"
#include "hero/PlayerManeger.h"
#include "hero/PowerUps.h"
#include "level/GameLayers.h"
#include "level/Statemachine.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/AdsControl.h"
#include "services/IronSourceManager.h"

#include <cmath>
#include <string>

namespace {

const Color hurtTint = Color::fromHex(0xe53935); // the danger red of the palette

// Entry `kind` of a per-kind table; kinds past the end (a stored kind 2) take the last entry.
template <class T>
T kindEntry(const std::vector<T>& table, int kind) {
    if (table.empty()) return T{};
    if (kind < 0) kind = 0;
    return table[std::min<size_t>(size_t(kind), table.size() - 1)];
}

} // namespace

void MovementPlayer::shooting() {
    if (HealthCount <= 0) return;
    const int kind = PlayerManeger::Projectile;
    const int cost = kindEntry(Energy, kind);
    Log::trace("Healthcount = " + std::to_string(HealthCount));
    Log::trace("Shoot = " + std::string(shoot ? "true" : "false"));
    Log::trace("EngeryCount = " + std::to_string(EnergyCount));
    Log::trace("Energy[" + std::to_string(kind) + "] = " + std::to_string(cost));
    if (shoot || EnergyCount < cost) return;
    DecreseEnergy();
    if (kind == 0 && PlayerManeger::FireReady) {
        playSound(17);
        setAnimTrigger("Shoot");
    } else if (PlayerManeger::isHammer(kind)) {
        playSound(2);
        setAnimTrigger("HammerShoot");
    }
    shootDelay();
    shoot = true;
    startRoutine(ShootBulletDelay());
}

void MovementPlayer::DecreseEnergy() {
    EnergyCount -= kindEntry(Energy, PlayerManeger::Projectile);
    if (Initialization* i = init.get()) i->EnergyUpdate(1);
    if (EnergyCount >= 0 && EnergyCount <= PlayerManeger::TotalEnergy - 1 && EnergyUpdate) {
        EnergyUpdate = false;
        startRoutine(IncreaseEnergy());
    }
}

Routine MovementPlayer::IncreaseEnergy() {
    // One unit per link, one chain at a time; a refill by the level controller ends it.
    for (;;) {
        co_await WaitForSeconds(EnergyRechargeTime);
        bool more = false;
        if (EnergyCount >= 0 && EnergyCount <= PlayerManeger::TotalEnergy - 1) {
            ++EnergyCount;
            if (Initialization* i = init.get()) i->EnergyUpdate(0);
            more = EnergyCount <= PlayerManeger::TotalEnergy - 1;
        }
        if (EnergyCount >= PlayerManeger::TotalEnergy) EnergyUpdate = true;
        if (!more) co_return;
    }
}

void MovementPlayer::shootDelay() {
    const int kind = PlayerManeger::Projectile;
    GameObject* templ = kind >= 0 && size_t(kind) < bullet.size() ? bullet[size_t(kind)].get()
                        : bullet.empty()                           ? nullptr
                                                                   : bullet.back().get();
    if (!templ) {
        Log::error("MovementPlayer on '" + gameObject()->name + "': bullet[" + std::to_string(kind) +
                   "] is not set; no projectile");
        return;
    }
    Transform& hero = gameObject()->transform();
    glm::vec3 at = shootPos ? shootPos->transform().position() : hero.position();
    GameObject* copy = Instantiate(templ, at, hero.rotation());
    Collider* own = getComponent<Collider>();
    Collider* theirs = copy->getComponent<Collider>();
    if (own && theirs) Physics::ignoreCollision(own, theirs);
    Log::trace("flipped = " + std::string(flipped ? "true" : "false"));
    if (auto* script = copy->getComponent<BulletScript>()) script->fire(flipped);
}

Routine MovementPlayer::ShootBulletDelay() {
    co_await WaitForSeconds(ShootDelayTime);
    shoot = false;
}

void MovementPlayer::takeDamage(int damage, GameObject* source, int ExperienceContained, int ScoreContained) {
    Log::trace("healthUpdate1");
    if (HealthCount <= 0 || !alive || stoodDown_) return;
    Log::trace("healthUpdate2");
    PowerUps* powers = powerUps();
    const bool shielded = powers && powers->Shield;
    if (!shielded || (source && source->compareTag("Boss"))) {
        // One touch, one hit: the layer split only parts the hero from layer-10 bodies, while
        // projectiles, hazard zones and hit parts on other layers or in triggers would land again.
        if (hurtWindow_) return;
        hurtWindow_ = true;
        playSound(3);
        Physics::ignoreLayerCollision(GameLayer::Hero, GameLayer::Enemy, true);
        Log::trace("damage");
        HealthCount -= damage;
        if (HealthCount > 0) setAnimTrigger("Hurt");
        if (Initialization* i = init.get()) i->healthUpdate(1);
        startRoutine(collTest());
        startRoutine(Blimp(5));
        return;
    }
    if (!source) return;
    if (source->compareTag("PlayerHurt")) {
        Physics::ignoreLayerCollision(GameLayer::Hero, GameLayer::Enemy, true);
        startRoutine(collTest());
        return;
    }
    if (source->compareTag("PlantBullet")) {
        Destroy(source);
        return;
    }
    // The shield kills any other source, and the kill pays its experience and score.
    Collider* own = getComponent<Collider>();
    auto stopBody = [&](GameObject* body) {
        if (!body) return;
        if (auto* r = body->getComponent<Rigidbody>()) {
            r->detectCollisions = false;
            r->isKinematic = false;
        }
    };
    Transform* parent = source->transform().parent();
    if (source->name == "Colider" || source->name == "Snake") {
        // A hit box whose enemy body is the parent's child 0.
        if (parent && parent->childCount() > 0) stopBody(parent->getChild(0)->gameObject());
        if (Collider* theirs = source->getComponent<Collider>(); own && theirs) Physics::ignoreCollision(theirs, own);
        PlayerManeger::IncreasePlayerLevel(ExperienceContained, ScoreContained);
        if (parent)
            if (auto* sprite = parent->gameObject()->getComponent<SpriteRenderer>()) sprite->visible = false;
        if (auto* a = source->getComponent<Animator>(); a && a->controller) a->play("Die");
        if (parent) Destroy(parent->gameObject(), 0.3f);
        return;
    }
    stopBody(source);
    if (Collider* theirs = source->getComponent<Collider>(); own && theirs) Physics::ignoreCollision(theirs, own);
    PlayerManeger::IncreasePlayerLevel(ExperienceContained, ScoreContained);
    Destroy(parent ? parent->gameObject() : source, 0.3f);
    if (auto* a = source->getComponent<Animator>(); a && a->controller) a->play("Die");
}

Routine MovementPlayer::collTest() {
    const int id = ++hurtWindowId_;
    co_await WaitForSecondsRealtime(HurtDelay);
    // An enemy still inside the hero when the window ends would touch him anew at once and land a
    // second hit for the same touch: the window lasts until he is clear, one more window at most.
    for (double extra = 0; extra < HurtDelay && insideEnemy() && id == hurtWindowId_;
         extra += Time::unscaledDeltaTime())
        co_await nextFrame();
    if (id != hurtWindowId_) co_return; // a later window or a reset owns the end
    hurtWindow_ = false;
    // A pending level-up keeps the hero passing through enemies.
    if (!PlayerManeger::CollisonTest) Physics::ignoreLayerCollision(GameLayer::Hero, GameLayer::Enemy, false);
}

bool MovementPlayer::insideEnemy() const {
    const auto* capsule = getComponent<CapsuleCollider>();
    if (!capsule) return false;
    const Transform& t = gameObject()->transform();
    const glm::vec3 scale = t.lossyScale();
    const glm::vec3 centre = t.transformPoint({capsule->offset.x, capsule->offset.y, 0.0f});
    const glm::vec2 size{capsule->size.x * std::abs(scale.x), capsule->size.y * std::abs(scale.y)};
    for (Collider* c : Physics::overlapBox({centre.x, centre.y}, size, 0, GameLayer::bit(GameLayer::Enemy))) {
        const Rigidbody* body = c->attachedRigidbody();
        if (!body || body->detectCollisions) return true;
    }
    return false;
}

void MovementPlayer::endHurtWindow() {
    hurtWindow_ = false;
    ++hurtWindowId_;
}

Routine MovementPlayer::Blimp(int flashes) {
    auto tint = [this](Color c) {
        for (auto& part : SpritesParts)
            if (GameObject* p = part.get())
                if (auto* sprite = p->getComponent<SpriteRenderer>()) sprite->color = c;
    };
    co_await WaitForSecondsRealtime(0.1);
    for (int i = 0; i < flashes; ++i) {
        if (i > 0) co_await WaitForSecondsRealtime(0.1);
        tint(hurtTint);
        co_await WaitForSecondsRealtime(0.1);
        tint(Color::white());
    }
}

void MovementPlayer::BlinkAway() { startRoutine(Blimp(3)); }

Routine MovementPlayer::FireballEnable(Ref<GameObject> fire) {
    co_await WaitForSeconds(0.3);
    if (GameObject* f = fire.get()) f->setActive(true);
}

void MovementPlayer::healthRegen(int Regen) {
    if (PlayerManeger::TotalHealth < HealthCount + Regen) return; // no partial refill
    HealthCount += Regen;
    if (Initialization* i = init.get()) i->healthUpdate(0);
}

void MovementPlayer::deathSequence() {
    Log::trace("Die");
    if (Animator* a = anim.get(); a && a->controller) a->setTrigger(DieHash);
    playSound(4);
    startRoutine(Gameover());
    alive = false;
}

Routine MovementPlayer::Gameover() {
    // Credits earned in the offerwall since the last look are paid before the panel offers a
    // paid revive.
    if (IronSourceManager* offers = IronSourceManager::Instance()) offers->GetOfferwallCredits();
    co_await WaitForSecondsRealtime(0.01);
    if (AdsControl* ads = AdsControl::Instance())
        ads->ShowInterstitialAd3([self = Ref<MovementPlayer>(this)] {
            if (MovementPlayer* hero = self.get()) hero->gameoverShown();
        });
    else
        gameoverShown();
}

void MovementPlayer::gameoverShown() {
    if (Statemachine::selectedState == GameState::InMap) return;
    if (GameObject* camera = Singles::cameraObject())
        if (auto* music = camera->getComponent<AudioSource>()) music->clip = {};
    Statemachine::selectedState = GameState::Paused;
    Time::setTimeScale(0);
    PlayEvents::heroDefeated().emit();
    Time::setTimeScale(0);
}
