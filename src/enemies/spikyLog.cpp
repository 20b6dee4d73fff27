/*
 * Starts and drives a rolling hazard, and deals damage from its other zones. The same component
 * serves both roles, told apart by the object's name. The start zone's entry makes the log's body
 * dynamic and sets ball; from then on that zone's update moves its parent, the log, and removes
 * the root at the end marker.
 */
#include "enemies/spikyLog.h"

#include "hero/MovementPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(spikyLog) {
    t.field("ball", &spikyLog::ball);
    t.field("GravityBall", &spikyLog::GravityBall);
    t.field("shield", &spikyLog::shield);
    t.field("MoveSpeed", &spikyLog::MoveSpeed);
}

namespace {
constexpr const char* startZone = "RollingStoneTrigger";

bool isHero(const Collider& c) {
    return c.gameObject() && c.gameObject()->compareTag("Hero");
}
} // namespace

Transform* spikyLog::log() const {
    return transform()->parent();
}

Transform* spikyLog::root() const {
    Transform* l = log();
    return l ? l->parent() : nullptr;
}

void spikyLog::onTriggerEnter(Collider& other) {
    // Testing ball makes further entries harmless while the log is already rolling.
    if (!isHero(other) || gameObject()->name != startZone || ball) return;
    Transform* l = log();
    Rigidbody* body = l ? l->gameObject()->getComponent<Rigidbody>() : nullptr;
    if (!body) {
        Log::error(cat(gameObject()->name, ": spikyLog start zone sits on no log with a Rigidbody; nothing rolls"));
        return;
    }
    body->useGravity = true;
    body->isKinematic = false;
    ball = true;
}

void spikyLog::onTriggerStay(Collider& other) {
    if (gameObject()->name == startZone || !isHero(other)) return;
    // The hero's invulnerability after a hit spaces these out.
    if (MovementPlayer* hero = other.gameObject()->getComponentInParent<MovementPlayer>())
        hero->takeDamage(1, gameObject(), 0, 0);
}

void spikyLog::update() {
    if (!ball) return;
    Transform* l = log();
    Transform* r = root();
    if (!l || !r || r->childCount() == 0) return;
    if (!GravityBall) {
        // At MoveSpeed 4 and a frame of 0.02 s the log moves 0.08 units towards -x and turns 8
        // degrees.
        l->localPosition.x -= MoveSpeed * Time::deltaTime();
        l->setLocalAngleZ(l->localAngleZ() + spinSpeed * Time::deltaTime());
        // The body is dynamic under gravity by now, so its velocity is cleared each frame to keep
        // physics from adding its own motion to the scripted one.
        if (auto* body = l->gameObject()->getComponent<Rigidbody>()) body->setVelocity({0.0f, 0.0f});
    }
    // Past the end marker the whole hazard goes; ball stops a second request in the same frame.
    if (r->getChild(0)->localPosition.x >= l->localPosition.x) {
        ball = false;
        Destroy(r->gameObject());
    }
}
