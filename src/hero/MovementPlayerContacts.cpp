// The hero's contacts: landing on platforms, boxes, springs, hurting zones; and the camera's
// zoom request while the hero is high.

#include "hero/MovementPlayer.h"

#include "level/CameraMovement.h"
#include "level/LevelToSub.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace {

// A contact holds the hero up when it pushes him upwards; a ledge's side or underside does not.
bool holdsUp(const Collision& c) {
    for (const ContactPoint& p : c.contacts)
        if (p.normal.y > 0.5f) return true;
    return false;
}

constexpr float risingSpeed = 1.0f; // units per second up: above this the hero has left the ground

} // namespace

void MovementPlayer::fixedUpdate() {
    CameraMovement* camera = CameraMovement::instance.get();
    if (!camera) return;
    const float y = gameObject()->transform().position().y;
    // A change of side first cancels a transition still running; the new one starts next step.
    if (y > MaxHeightZoom && !camera->Zoom) {
        if (camera->StartZooming) {
            camera->StartZooming = false;
        } else {
            camera->Zoom = true;
            camera->StartZooming = true;
        }
    } else if (y <= MaxHeightZoom && camera->Zoom) {
        if (camera->StartZooming) {
            Log::trace("StartZooming false");
            camera->StartZooming = false;
        } else {
            Log::trace("StartZooming start");
            camera->Zoom = false;
            camera->StartZooming = true;
        }
    }
}

void MovementPlayer::onCollisionEnter(Collision& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    if (other->compareTag("Box")) {
        Log::trace("Box");
        if (forward) move(2);
        if (back) move(4);
    }
    if (other->compareTag("PlayerHurt")) {
        // A fire jet goes out for a moment when it burns the hero, then lights again.
        if (other->name == "Fire") {
            Log::trace(other->name);
            other->setActive(false);
            startRoutine(FireballEnable(Ref<GameObject>(other)));
        }
        takeDamage(1, other, 0, 0);
    }
    if (other->compareTag("platform") && other->name != "TriggeredPlatform") {
        if (other->name != "SlopNeighbour") {
            if (jump) {
                Log::trace("jump");
                land();
            }
        } else {
            land();
        }
        if (alive) playAnimState("ideal");
    }
    if (other->compareTag("Spring")) {
        IsSpring = true;
        playSound(20);
        startRoutine(SpringJump(Ref<GameObject>(other)));
    }
    if (other->compareTag("SpringLight") && SpringLight) {
        lightBounce(21);
        SpringLight = false;
    }
    if (other->name == "MushroomLight") lightBounce(20);
    if (other->name == "TriggeredPlatform") {
        // A platform that carries the hero through a passage: its level's door does the swap.
        if (Rigidbody* body = rb.get()) body->setVelocity({0.0f, 0.0f});
        Transform* parent = other->transform().parent();
        Transform* door = parent ? parent->find("staticobjects/door") : nullptr;
        LevelToSub* passage = door ? door->gameObject()->getComponent<LevelToSub>() : nullptr;
        if (passage) passage->SwapLevel();
        else Log::error(cat("TriggeredPlatform under '", parent ? parent->gameObject()->name : std::string("(no parent)"),
                            "': no LevelToSub at staticobjects/door beside it"));
    }
}

void MovementPlayer::onCollisionStay(Collision& collision) {
    if (!collision.gameObject || !collision.gameObject->compareTag("platform") || IsSpring) return;
    jump = false;
    // Standing on it: the standing pose too. A jump blocked at once by a ledge over the hero's
    // head never leaves the ground, so no landing contact would ever clear its pose.
    const Rigidbody* body = rb.get();
    const bool rising = body && body->velocity().y > risingSpeed;
    if (holdsUp(collision) && !rising) land();
}

void MovementPlayer::onCollisionExit(Collision& collision) {
    if (collision.gameObject && collision.gameObject->compareTag("platform")) {
        IsSpring = false;
        jump = true; // walking off a ledge makes the hero airborne
    }
}

void MovementPlayer::land() {
    jump = false;
    setAnimBool("Jump", false);
}

void MovementPlayer::lightBounce(int cue) {
    playSound(cue);
    playAnimState("ideal");
    if (Rigidbody* body = rb.get()) body->setVelocity({0.0f, jumpPower + TrampolinLight});
    setAnimTrigger("Jump");
    // jump stays clear: the player may still jump during the bounce.
}

Routine MovementPlayer::SpringJump(Ref<GameObject> spring) {
    co_await WaitForSecondsRealtime(SpringDelay);
    if (GameObject* s = spring.get())
        if (auto* springAnim = s->getComponent<Animator>(); springAnim && springAnim->hasParameter("Jump"))
            springAnim->setTrigger("Jump");
    if (Rigidbody* body = rb.get()) body->setVelocity({0.0f, trampolinPower});
    co_await WaitForSecondsRealtime(1);
    if (Rigidbody* body = rb.get()) body->setVelocity({0.0f, 0.0f});
    GameObject* room = BonusLevel.get();
    if (!room) co_return;
    // Bonus room layout: child 3 holds the entry point at its child 0.
    Transform& r = room->transform();
    if (r.childCount() <= 3 || r.getChild(3)->childCount() == 0) {
        Log::error("SpringJump: bonus room '" + room->name + "' has no entry point at child 3/0");
        co_return;
    }
    Transform* entry = r.getChild(3)->getChild(0);
    gameObject()->transform().setPosition(entry->position());
    // The entry point's passage makes it a sub-level visit: bounds, music, and the way back out.
    LevelToSub* passage = entry->gameObject()->getComponent<LevelToSub>();
    if (passage) passage->SwapLevel();
    room->setActive(true);
    if (passage)
        if (GameObject* main = passage->Level.get()) main->setActive(false);
    if (CameraMovement* camera = obj.get()) {
        Transform& c = camera->gameObject()->transform();
        glm::vec3 hero = gameObject()->transform().position();
        c.setPosition({hero.x, hero.y + 1.5f, c.position().z});
    }
}
