#include "enemies/triggeredEnemy.h"
#include "level/Singles.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"

#include <cmath>
#include <glm/geometric.hpp>

REFLECT_COMPONENT(triggeredEnemy) {
    t.field("MoveSpeed", &triggeredEnemy::MoveSpeed);
    t.field("MaxDist", &triggeredEnemy::MaxDist);
    t.field("TrigerDist", &triggeredEnemy::TrigerDist);
    t.field("Player", &triggeredEnemy::Player);
    t.field("MinDist", &triggeredEnemy::MinDist);
}

void triggeredEnemy::start() {
    // A level copy cannot name the hero, who lives in the scene, not in the level.
    if (!Player)
        if (GameObject* hero = Singles::heroObject()) Player = &hero->transform();
}

void triggeredEnemy::update() {
    Transform* hero = Player.get();
    if (!hero) return;
    Transform& self = *transform();
    const glm::vec3 from = self.position(), to = hero->position();
    const glm::vec2 gap{to.x - from.x, to.y - from.y};
    const float distance = glm::length(gap);
    if (distance > TrigerDist || distance == 0) return;
    // Looking at the hero in a side view: the art (drawn facing -x) is mirrored towards the
    // hero's side instead of being turned edge-on.
    const float facing = gap.x > 0 ? -1.0f : 1.0f;
    if (gap.x != 0 && std::signbit(self.localScale.x) != std::signbit(facing)) self.localScale.x = -self.localScale.x;
    const Rigidbody* body = getComponent<Rigidbody>();
    const bool walks = body && body->useGravity && !body->isKinematic;
    if (distance >= MinDist && !(walks && gap.x == 0)) {
        // A walker climbs no air after a jumping hero: gravity keeps its height.
        const glm::vec2 way = walks ? glm::vec2{gap.x > 0 ? 1.0f : -1.0f, 0.0f} : gap / distance;
        const glm::vec2 step = way * (MoveSpeed * Time::deltaTime());
        self.setPosition(from + glm::vec3{step.x, step.y, 0.0f});
    }
}
