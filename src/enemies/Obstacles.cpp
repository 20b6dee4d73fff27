/*
 * The object's name picks one of two independent jobs: a shooter spawns a ball when enabled and
 * leaves the flight to the ball's EnemyBullet, while any other object turns its blades each frame.
 */
#include "enemies/Obstacles.h"

#include "enemies/EnemyBullet.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/reflect/Reflect.h"

#include <glm/gtc/quaternion.hpp>

REFLECT_COMPONENT(Obstacles) {
    t.field("Blades", &Obstacles::Blades);
    t.field("CannonBall", &Obstacles::CannonBall);
    t.field("TargetLocation", &Obstacles::TargetLocation);
    t.field("BladeTurnSpeed", &Obstacles::BladeTurnSpeed);
}

namespace {
bool isShooter(const GameObject* g) {
    return g->name == "Shooter";
}
} // namespace

void Obstacles::onEnable() {
    if (isShooter(gameObject())) fire();
}

// The target is handed over after the copy has been spawned and switched on. A missing template or
// EnemyBullet is logged rather than fatal.
void Obstacles::fire() {
    GameObject* templ = CannonBall.get();
    if (!templ) {
        Log::error(cat(gameObject()->name, ": Obstacles.CannonBall is not set; the cannon fires nothing"));
        return;
    }
    GameObject* ball = Instantiate(templ, transform()->position(), glm::quat(1, 0, 0, 0));
    if (!ball) return;
    if (!ball->activeSelf()) ball->setActive(true); // a template kept switched off in the level
    if (auto* bullet = ball->getComponent<EnemyBullet>())
        bullet->Target = TargetLocation;
    else
        Log::error(cat(gameObject()->name, ": Obstacles.CannonBall \"", templ->name,
                       "\" has no EnemyBullet; the ball stays where it was fired"));
}

void Obstacles::update() {
    if (isShooter(gameObject())) return;
    // Scaling by frame time keeps the turn rate independent of the frame rate: 90 degrees per
    // second over 0.02 s gives 1.8 degrees. A negative speed turns the other way.
    const float step = BladeTurnSpeed * Time::deltaTime();
    for (const Ref<GameObject>& b : Blades)
        if (GameObject* blade = b.get()) blade->transform().setLocalAngleZ(blade->transform().localAngleZ() + step);
}
