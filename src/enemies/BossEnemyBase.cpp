/*
 * Runs the life of a boss from its first frame to its removal: it ties the boss's health to the
 * HUD bar, turns the body, takes projectile hits, and opens the arena once the boss is dead.
 * Health drives the flow. TakeDamage lowers it and redraws the bar, and the hit that brings it to
 * 0 or below plays the death and schedules a delayed Destroy. That removal reaches onDestroy,
 * which places the reward and plays the gates. Derived kinds steer these steps through the virtual
 * hooks, so the order here is shared by all of them.
 */
#include "enemies/BossEnemyBase.h"
#include "level/Singles.h"

#include "enemies/BossCageTrigger.h"
#include "enemies/EnemyLinks.h"
#include "enemies/PatrollingEnemy.h"
#include "economy/Rewarded.h"
#include "hero/Initialization.h"
#include "hero/MovementPlayer.h"
#include "hero/PlayerManeger.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/CircleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string>

REFLECT_COMPONENT(BossEnemyBase) {
    t.field("Health", &BossEnemyBase::Health);
    t.field("Damage", &BossEnemyBase::Damage);
    t.field("Level", &BossEnemyBase::Level);
    t.field("TotalHealth", &BossEnemyBase::TotalHealth);
    t.field("Reward", &BossEnemyBase::Reward);
    t.field("MoveSpeed", &BossEnemyBase::MoveSpeed);
    t.field("AttackDelay", &BossEnemyBase::AttackDelay);
    t.field("AttackType", &BossEnemyBase::AttackType);
    t.field("Walk", &BossEnemyBase::Walk);
    t.field("Attack", &BossEnemyBase::Attack);
    t.field("Ideal", &BossEnemyBase::Ideal);
    t.field("Attack2", &BossEnemyBase::Attack2);
    t.field("Hurt", &BossEnemyBase::Hurt);
    t.field("Die", &BossEnemyBase::Die);
    t.field("FollowPlayer", &BossEnemyBase::FollowPlayer);
    t.field("AttackNow", &BossEnemyBase::AttackNow);
    t.field("Alive", &BossEnemyBase::Alive);
    t.field("ExperienceContained", &BossEnemyBase::ExperienceContained);
    t.field("ScoreContained", &BossEnemyBase::ScoreContained);
    t.field("Player", &BossEnemyBase::Player);
    t.field("OutOfRangeLeft", &BossEnemyBase::OutOfRangeLeft);
    t.field("OutOfRangeRight", &BossEnemyBase::OutOfRangeRight);
    t.field("Flipped", &BossEnemyBase::Flipped);
    t.field("HealthBar", &BossEnemyBase::HealthBar);
    t.field("Coin", &BossEnemyBase::Coin);
    t.handler("updateHealth", &BossEnemyBase::updateHealth);
}

namespace {
constexpr double popupTime = 0.5; // scaled s the damage popup stays

// Gives null for a missing object or a too short child list, so lookups can be chained without
// checking each step.
GameObject* child(GameObject* o, int index) {
    if (!o || o->transform().childCount() <= index) return nullptr;
    return o->transform().getChild(index)->gameObject();
}

// The animator sits on the gate's child 0, not on the gate itself; a gate without one is skipped.
void playGate(GameObject* gate, const char* state) {
    if (GameObject* bars = child(gate, 0))
        if (auto* a = bars->getComponent<Animator>()) a->play(state);
}
} // namespace

// Health must hold its full value by now, because it is copied as the maximum the bar is measured
// against.
void BossEnemyBase::start() {
    TotalHealth = Health;
    // The boss bar is the last child of the HUD; its child 0 is the fill.
    GameObject* panel = nullptr;
    // A HUD that exists but has no children also falls through to the panel held by
    // Initialization.
    if (GameObject* hud = Singles::hudObject(); hud && hud->transform().childCount() > 0)
        panel = hud->transform().getChild(hud->transform().childCount() - 1)->gameObject();
    else if (Initialization* init = Initialization::instance.get())
        panel = init->EnemyHealth.get();
    if (GameObject* fill = child(panel, 0)) HealthBar = fill->getComponent<Image>();
    if (!HealthBar) Log::error("boss '" + gameObject()->name + "': no boss bar under the HUD; the bar is not shown");
    startRoutine(findPlayer());
}

// Until this has run, or if no hero is found here, Player stays unset and hero() looks the hero up
// on every call.
Routine BossEnemyBase::findPlayer() {
    co_await nextFrame();
    if (GameObject* h = enemylinks::hero()) Player = &h->transform();
}

GameObject* BossEnemyBase::hero() const {
    if (Transform* p = Player.get()) return p->gameObject();
    return enemylinks::hero();
}

Animator* BossEnemyBase::animator() const { return getComponent<Animator>(); }

GameObject* BossEnemyBase::rootChild(int index) const {
    Transform* root = transform()->parent();
    return root ? child(root->gameObject(), index) : nullptr;
}

GameObject* BossEnemyBase::barPanel() const {
    Image* fill = HealthBar.get();
    Transform* parent = fill ? fill->transform()->parent() : nullptr;
    return parent ? parent->gameObject() : nullptr;
}

// Mirrors the body only when the side changes, with Flipped remembering the current facing. With
// the body at x 5, Flipped false and the target at x 8, the scale goes from 1 to -1 and Flipped
// becomes true; a second call changes nothing. Equal x keeps the present facing.
void BossEnemyBase::Flip(GameObject* col) {
    if (!col) return;
    Transform* t = transform();
    const float x = col->transform().position().x, own = t->position().x;
    if (x < own && Flipped) {
        t->localScale.x = -t->localScale.x;
        Flipped = false;
    }
    if (x > own && !Flipped) {
        t->localScale.x = -t->localScale.x;
        Flipped = true;
    }
}

// A hero at exactly the same x counts as neither side, so the result is false there as well as
// without a hero.
bool BossEnemyBase::sideOpen() const {
    GameObject* h = hero();
    if (!h) return false;
    const float x = h->transform().position().x, own = transform()->position().x;
    return (x < own && !OutOfRangeLeft) || (x > own && !OutOfRangeRight);
}

// Walk and Ideal are written together so that the controller sees exactly one of them set.
void BossEnemyBase::setWalkPose(bool walking) const {
    if (Animator* a = animator()) {
        a->setBool("Walk", walking);
        a->setBool("Ideal", !walking);
    }
}

// Both the tag and the name must match; other objects leave the two flags as they were.
void BossEnemyBase::markEdge(GameObject* marker, bool on) {
    if (!marker || !marker->compareTag("BossRange")) return;
    if (marker->name == "BossRangeLeft") OutOfRangeLeft = on;
    else if (marker->name == "BossRangeRight") OutOfRangeRight = on;
}

// Repeats the overlap test at the projectile's position and accepts only a solid collider on this
// very object, so a hit on a trigger zone alone gives false.
bool BossEnemyBase::reachesBody(Collider& projectile) const {
    const glm::vec3 at = projectile.transform()->position();
    float radius = 0.1f;
    if (auto* circle = dynamic_cast<CircleCollider*>(&projectile)) {
        glm::vec3 s = projectile.transform()->lossyScale();
        // Mirrored objects have a negative scale, hence the absolute values: radius 0.2 at scale
        // (-3, 2) gives 0.6. Other collider shapes use the 0.1 above.
        radius = circle->radius * std::max(std::abs(s.x), std::abs(s.y));
    }
    for (Collider* hit : Physics::overlapCircle({at.x, at.y}, radius))
        if (hit->gameObject() == gameObject() && !hit->isTrigger) return true;
    return false;
}

// At 30 of 120 the label reads "30 / 120" and the fill is 0.25. When a hit overshoots to -8, the
// label keeps its last text while the clamp empties the fill.
void BossEnemyBase::updateHealth() {
    Image* fill = HealthBar.get();
    if (!fill) return;
    if (Health >= 0)
        if (GameObject* label = child(fill->gameObject(), 0))
            if (auto* text = label->getComponent<Text>())
                text->text = std::to_string(Health) + " / " + std::to_string(TotalHealth);
    fill->fillAmount = TotalHealth > 0 ? std::clamp(float(Health) / float(TotalHealth), 0.0f, 1.0f) : 0.0f;
}

void BossEnemyBase::TakeDamage(GameObject* col) {
    // A null `col` is not filtered, so a hit without a projectile object counts each time and also
    // clears the remembered one.
    if (col && lastHit_ == col) return;
    lastHit_ = col;
    const int damage = int(enemylinks::projectileDamage()); // truncated: 18.9 takes 18
    Health -= damage;
    // An empty state name means this kind has no hurt animation.
    if (const char* state = hurtState(); *state)
        if (Animator* a = animator()) a->play(state);
    // The fill's child 0 is the health label and child 1 the damage popup.
    if (Image* fill = HealthBar.get())
        if (GameObject* popup = child(fill->gameObject(), 1)) {
            if (auto* text = popup->getComponent<Text>()) text->text = "-" + std::to_string(damage);
            popup->setActive(true);
            startRoutine(hidePopup());
        }
    updateHealth();
    if (col) Destroy(col);
    // Hits landing between death and removal still lower Health but stop here, so the reward,
    // death state and removal happen once.
    if (Health > 0 || !Alive) return;
    if (auto* body = getComponent<Rigidbody>()) body->detectCollisions = false;
    // Zeroed so that any later contact passes no damage on to the hero.
    Damage = 0;
    PlayerManeger::IncreasePlayerLevel(ExperienceContained, ScoreContained);
    if (Animator* a = animator()) a->play(deathState());
    Alive = false;
    Transform* root = transform()->parent();
    // The condition groups as (removesWholeRoot() && root), so a body without a parent removes
    // itself. The delay leaves time for the death state to play.
    Destroy(removesWholeRoot() && root ? root->gameObject() : gameObject(), removalDelay());
    if (stopsPatrolOnDeath())
        if (auto* patrol = getComponent<PatrollingEnemy>()) patrol->setEnabled(false);
}

// The bar and popup are looked up again after the wait, since either may have gone in the
// meantime.
Routine BossEnemyBase::hidePopup() {
    co_await WaitForSeconds(popupTime);
    if (Image* fill = HealthBar.get())
        if (GameObject* popup = child(fill->gameObject(), 1); popup && popup->activeSelf()) popup->setActive(false);
}

void BossEnemyBase::onCollisionEnter(Collision& collision) {
    GameObject* o = collision.gameObject;
    if (!o || !o->compareTag("Hero")) return;
    if (hurtsOnlyWhileAlive() && !Alive) return;
    // A body tagged "Boss" passes through the hero's shield.
    if (MovementPlayer* h = enemylinks::heroOf(o)) h->takeDamage(Damage, gameObject(), ExperienceContained, ScoreContained);
}

void BossEnemyBase::onDestroy() {
    // Only a death removes the arena's lock; a boss cleared with its level leaves it alone.
    if (Health > 0) return;
    // The panel, zone and reward are reached through the bar and the parent, and each is skipped
    // when missing.
    if (GameObject* panel = barPanel()) panel->setActive(false);
    if (GameObject* zone = rootChild(0)) zone->setActive(false);
    GameObject* reward = rootChild(2);
    if (reward) {
        const glm::vec3 body = transform()->localPosition;
        // The reward shares the body's parent, so local x and z carry over directly; only the
        // height comes from the kind.
        reward->transform().localPosition = {body.x, rewardHeight(), body.z};
        if (showsRewardAtOnce()) reward->setActive(true);
        if (GameObject* pickup = child(reward, 0)) {
            if (auto* coins = pickup->getComponent<Rewarded>()) coins->Value = Reward;
            if (GameObject* label = child(pickup, 0))
                if (auto* text = label->getComponent<TextMesh>()) text->text = "+" + std::to_string(Reward) + " Coins";
        }
    }
    GameObject* cage = GameObject::Find("CageTrigger");
    BossCageTrigger* arena = cage ? cage->getComponent<BossCageTrigger>() : nullptr;
    if (arena) playGate(arena->CageOne.get(), "CageGateOff");
    // Kinds that do not open the whole arena stop after the first gate. The others play the second
    // gate, switch the cage trigger off, and show the reward even if showsRewardAtOnce() held it
    // back.
    if (!opensWholeArena()) return;
    if (arena) playGate(arena->CageTwo.get(), "CageGateOff");
    if (cage) cage->setActive(false);
    if (reward) reward->setActive(true);
}
