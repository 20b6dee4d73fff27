/*
 * Moves an object from point to point through its patrol list at a steady speed, turning it at
 * each arrival and starting over after the last point. Currentpoint is the index of the point
 * being approached and drives everything in update. Objects tagged as bonus bars instead stop for
 * good at their second point and release their rider. Objects tagged "Static" also carry the hero
 * while it is inside their trigger.
 */
#include "enemies/PatrollingEnemy.h"

#include "enemies/EnemyCommon.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"

#include <glm/geometric.hpp>

REFLECT_COMPONENT(PatrollingEnemy) {
    t.field("patrol", &PatrollingEnemy::patrol);
    t.field("Currentpoint", &PatrollingEnemy::Currentpoint);
    t.field("moveSpeed", &PatrollingEnemy::moveSpeed);
    t.field("DropDown", &PatrollingEnemy::DropDown);
    t.field("MovingBar", &PatrollingEnemy::MovingBar);
    t.field("NotFlip", &PatrollingEnemy::NotFlip);
    t.field("ColliderBar", &PatrollingEnemy::ColliderBar);
    t.handler("flip", &PatrollingEnemy::flip);
}

namespace {
constexpr const char* bonusBarTag = "FloatingBarBonus";
constexpr float arrived = 1e-4f; // units; moving towards a point lands exactly on it
} // namespace

void PatrollingEnemy::start() {
    if (MovingBar) {
        Transform* parent = transform()->parent();
        // The follower is found by position: it must be the last child of the parent, so adding a
        // sibling after it changes which object is moved.
        if (parent && parent->childCount() > 0) ColliderBar = parent->getChild(parent->childCount() - 1)->gameObject();
        else Log::error("PatrollingEnemy on '" + gameObject()->name + "': MovingBar is set but it has no parent; no follower");
    }
    Currentpoint = 0;
    if (!gameObject()->compareTag(bonusBarTag)) flip();
}

void PatrollingEnemy::flip() {
    if (NotFlip) return;
    // Mirrors by negating the x scale, so a second call restores the first facing: 1 becomes -1,
    // then 1 again.
    transform()->localScale.x = -transform()->localScale.x;
}

// Arrival is noticed on the frame after landing. With two points the index runs 0, 1, 2; at 2 the
// object rests for the remainder of that frame, and the next one resets it to 0 and moves on. An
// empty list leaves at the second range test, and an unset point holds the object where it is.
void PatrollingEnemy::update() {
    const int count = int(patrol.size());
    Transform& self = *transform();
    if (Currentpoint < count) {
        GameObject* point = patrol[size_t(Currentpoint)].get();
        if (point && glm::distance(self.position(), point->transform().position()) <= arrived) {
            if (gameObject()->compareTag(bonusBarTag)) {
                reachedBonusPoint();
            } else {
                flip();
                ++Currentpoint;
            }
        }
    } else {
        Currentpoint = 0;
    }
    if (Currentpoint >= count) return;
    GameObject* target = patrol[size_t(Currentpoint)].get();
    if (!target) return;
    const glm::vec3 from = self.position(), to = target->transform().position();
    const glm::vec3 gap = to - from;
    const float length = glm::length(gap), step = moveSpeed * Time::deltaTime();
    // With a gap of 3 units, speed 2 and 0.5 s, the step is 1 and a third of the gap is covered; a
    // gap of 0.4 lands exactly on the point. The zero test guards the division.
    self.setPosition(length <= step || length == 0 ? to : from + gap * (step / length));
    if (MovingBar)
        if (GameObject* follower = ColliderBar.get()) follower->transform().localPosition = self.localPosition;
}

// The first arrival only advances the index from 0 to 1; the second makes it 2 and stops the bar.
// Zero speed is what holds it there, since update goes on choosing targets.
void PatrollingEnemy::reachedBonusPoint() {
    ++Currentpoint;
    if (Currentpoint < 2) return;
    moveSpeed = 0;
    Transform& self = *transform();
    if (self.childCount() < 2) return;
    GameObject* sensor = self.getChild(1)->gameObject();
    // The platform sensor's release, reached by name: the platforms own that component.
    for (const auto& c : sensor->components())
        if (const TypeInfo* type = c->type(); type && type->name == "MovingPlatformScript")
            if (const HandlerInfo* release = type->handler("DetatchPlayer")) release->call(*c, 0);
    // Comes after the release, so the sensor is still active while its handler runs.
    if (DropDown) sensor->setActive(false);
}

void PatrollingEnemy::onTriggerEnter(Collider& other) {
    if (!other.gameObject()->compareTag(Enemy::heroTag) || !gameObject()->compareTag("Static")) return;
    if (GameObject* hero = Enemy::heroObject(other.gameObject())) hero->transform().setParent(transform(), true);
}

void PatrollingEnemy::onTriggerExit(Collider& other) {
    if (!other.gameObject()->compareTag(Enemy::heroTag) || !gameObject()->compareTag("Static")) return;
    GameObject* hero = Enemy::heroObject(other.gameObject());
    // A hero that already has another parent is left alone, so leaving this object cannot pull it
    // off the next one.
    if (hero && hero->transform().parent() == transform()) hero->transform().setParent(nullptr, true);
}
