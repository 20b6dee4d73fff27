/*
 * Runs a plant's rise, shot and sink from the trigger callbacks of its detection zone. A hero's
 * entry raises it and starts a reload; while the hero stays, the stay callback turns the plant
 * and, once ShootReady is set, clears that flag and starts the timed shot, which ends by starting
 * the next reload. The hero's exit starts a delayed sink. The routines share ShootReady and are
 * cancelled together by stopAllRoutines, so the order of stopping and starting them matters.
 */
#include "enemies/PlantEnemy.h"
#include "level/Singles.h"

#include "enemies/EnemyBullet.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/SpriteRenderer.h"

REFLECT_COMPONENT(PlantEnemy) {
    t.field("Damage", &PlantEnemy::Damage);
    t.field("Health", &PlantEnemy::Health);
    t.field("TotalHealth", &PlantEnemy::TotalHealth);
    t.field("DieTime", &PlantEnemy::DieTime);
    t.field("anim", &PlantEnemy::anim);
    t.field("ScoreContained", &PlantEnemy::ScoreContained);
    t.field("ExperienceContained", &PlantEnemy::ExperienceContained);
    t.field("DamageDelay", &PlantEnemy::DamageDelay);
    t.field("Alive", &PlantEnemy::Alive);
    t.field("HurtHash", &PlantEnemy::HurtHash);
    t.field("DieHash", &PlantEnemy::DieHash);
    t.field("DoDamage", &PlantEnemy::DoDamage);
    t.field("Player", &PlantEnemy::Player);
    t.field("TimeDelay", &PlantEnemy::TimeDelay);
    t.field("TimeDelayIdeal", &PlantEnemy::TimeDelayIdeal);
    t.field("flipped", &PlantEnemy::flipped);
    t.field("triggered", &PlantEnemy::triggered);
    t.field("NotTriggered", &PlantEnemy::NotTriggered);
    t.field("TriggerOff", &PlantEnemy::TriggerOff);
    t.field("other", &PlantEnemy::other);
    t.field("Bullet", &PlantEnemy::Bullet);
    t.field("Target", &PlantEnemy::Target);
    t.field("ShootReady", &PlantEnemy::ShootReady);
}

namespace {
// Where the plant and its shot origin stand in the root for each facing (root-local units).
constexpr float rightX = 0.97f, leftX = 0.4f;
const glm::vec3 muzzleRight{1.13f, -0.13f, 0.0f};
const glm::vec3 muzzleLeft{-0.91f, 0.3f, 0.0f};
constexpr double sinkDelay = 2; // real s after the hero leaves
} // namespace

void PlantEnemy::awake() {
    HurtHash = Animator::stringToHash("Hurt");
    DieHash = Animator::stringToHash("Die");
}

void PlantEnemy::start() {
    if (!anim) anim = getComponent<Animator>();
    Player = Singles::heroObject();
}

CapsuleCollider* PlantEnemy::hitBoxCollider() const {
    Transform* root = transform()->parent();
    // Child index 2 needs at least three children, so a smaller root yields null and the callers
    // skip the switch.
    if (!root || root->childCount() < 3) return nullptr;
    return root->getChild(2)->gameObject()->getComponent<CapsuleCollider>();
}

void PlantEnemy::onTriggerEnter(Collider& col) {
    if (!col.gameObject()->compareTag("Hero") || !Alive) return;
    triggered = true;
    if (Animator* a = anim.get()) {
        a->setBool("Down", false);
        a->play("PlantNew");
    }
    if (CapsuleCollider* box = hitBoxCollider()) box->setEnabled(true);
    // ShootReady starts true, so the first shot need not wait for this reload; after a sink that
    // cancelled a reload, this one makes shooting possible again.
    startRoutine(reload());
    other = &col;
}

void PlantEnemy::onTriggerStay(Collider& col) {
    face();
    if (!col.gameObject()->compareTag("Hero") || !Alive || !ShootReady) return;
    if (Animator* a = anim.get()) a->setBool("Down", false);
    // Cleared before the routine starts, so the next stay callback can't begin a second shot
    // during the wind-up.
    ShootReady = false;
    startRoutine(shoot());
}

void PlantEnemy::onTriggerExit(Collider& col) {
    if (!col.gameObject()->compareTag("Hero")) return;
    triggered = false;
    startRoutine(sink());
}

void PlantEnemy::face() {
    GameObject* hero = Player.get();
    if (!hero) return;
    Transform* t = transform();
    const float heroX = hero->transform().position().x;
    const float ownX = t->position().x;
    // The flag makes a turn happen once: a hero at x 5 and a plant at x 3 mirror it and set
    // flipped, and further calls change nothing while the hero keeps to that side. Equal x keeps
    // the facing.
    if (heroX > ownX && !flipped) {
        t->localScale.x = -t->localScale.x;
        if (GameObject* muzzle = Target.get()) muzzle->transform().localPosition = muzzleRight;
        t->localPosition.x = rightX;
        flipped = true;
    } else if (heroX < ownX && flipped) {
        t->localScale.x = -t->localScale.x;
        t->localPosition.x = leftX;
        if (GameObject* muzzle = Target.get()) muzzle->transform().localPosition = muzzleLeft;
        if (Transform* root = t->parent())
            if (auto* sprite = root->gameObject()->getComponent<SpriteRenderer>()) sprite->setEnabled(true);
        flipped = false;
    }
}

Routine PlantEnemy::reload() {
    co_await WaitForSecondsRealtime(TimeDelayIdeal);
    ShootReady = true;
}

Routine PlantEnemy::shoot() {
    GameObject* muzzle = Target.get();
    // Taken before the wait, so a turn during the wind-up moves the muzzle but not this shot's
    // origin; the direction is read later from flipped.
    const glm::vec3 at = muzzle ? muzzle->transform().position() : transform()->position();
    if (Animator* a = anim.get()) a->play("PlantAttack");
    co_await WaitForSecondsRealtime(TimeDelay);
    // A reload that ended during the wind-up has set ShootReady again; this shot is then dropped
    // and the next stay callback starts a new one.
    if (ShootReady || !Alive) co_return;
    if (GameObject* templ = Bullet.get()) {
        GameObject* shot = Instantiate(templ, at, glm::quat(1, 0, 0, 0));
        if (auto* bullet = shot->getComponent<EnemyBullet>()) bullet->flip(flipped);
    } else {
        Log::error("PlantEnemy on '" + gameObject()->name + "': Bullet is not set; no shot");
    }
    // Ends a pending sink too: a shot fired during the 2 s grace keeps the plant up.
    stopAllRoutines();
    // Must follow the stop above, which would otherwise cancel this reload and leave ShootReady
    // false.
    startRoutine(reload());
}

Routine PlantEnemy::sink() {
    co_await WaitForSecondsRealtime(sinkDelay);
    Log::trace("Hide");
    if (Animator* a = anim.get()) a->setBool("Down", true);
    if (CapsuleCollider* box = hitBoxCollider()) box->setEnabled(false);
    // Drops a pending reload or shot as well, so neither finishes while the plant is down.
    stopAllRoutines();
}
