/*
 * Turns button presses into walking, jumping and facing for the hero. Presses only set the forward
 * and back flags through move(); update() reads them each frame and shifts the transform, while
 * jumping() hands the vertical motion to the rigid body. update() also notices that health has run
 * out and starts the death. The stand-down flag blocks new walks and jumps and pauses update()
 * altogether. Animator and sound calls go through small helpers that do nothing when their target
 * is absent.
 */
#include "hero/MovementPlayer.h"

#include "hero/Initialization.h"
#include "hero/PowerUps.h"
#include "level/CameraMovement.h"
#include "platform/anim/Animator.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/Text.h"
#include "shell/SoundManeger.h"

// The string is the key of each entry, so renaming a C++ member does not change the key. The held
// power-ups, the stand-down flag and the hurt-window state are not registered.
REFLECT_COMPONENT(MovementPlayer) {
    t.field("movementSpeed", &MovementPlayer::movementSpeed);
    t.field("trampolinPower", &MovementPlayer::trampolinPower);
    t.field("jumpPower", &MovementPlayer::jumpPower);
    t.field("SpritesParts", &MovementPlayer::SpritesParts);
    t.field("TrampolinLight", &MovementPlayer::TrampolinLight);
    t.field("EnergyRechargeTime", &MovementPlayer::EnergyRechargeTime);
    t.field("ShootDelayTime", &MovementPlayer::ShootDelayTime);
    t.field("back", &MovementPlayer::back);
    t.field("jump", &MovementPlayer::jump);
    t.field("shoot", &MovementPlayer::shoot);
    t.field("HurtDelay", &MovementPlayer::HurtDelay);
    t.field("forward", &MovementPlayer::forward);
    t.field("flipped", &MovementPlayer::flipped);
    t.field("CoinsCount", &MovementPlayer::CoinsCount);
    t.field("BonusLevel", &MovementPlayer::BonusLevel);
    t.field("SpringDelay", &MovementPlayer::SpringDelay);
    t.field("EnergyUpdate", &MovementPlayer::EnergyUpdate);
    t.field("SpringLight", &MovementPlayer::SpringLight);
    t.field("CoinsText", &MovementPlayer::CoinsText);
    t.field("IsSpring", &MovementPlayer::IsSpring);
    t.field("HealthCount", &MovementPlayer::HealthCount);
    t.field("EnergyCount", &MovementPlayer::EnergyCount);
    t.field("bullet", &MovementPlayer::bullet);
    t.field("anim", &MovementPlayer::anim);
    t.field("obj", &MovementPlayer::obj);
    t.field("shootPos", &MovementPlayer::shootPos);
    t.field("collidedLeft", &MovementPlayer::collidedLeft);
    t.field("collidedRight", &MovementPlayer::collidedRight);
    // A static member: one score shared by all instances, not stored per hero.
    t.staticField("Score", &MovementPlayer::Score);
    t.field("Energy", &MovementPlayer::Energy);
    t.field("MaxHeightZoom", &MovementPlayer::MaxHeightZoom);
    t.field("alive", &MovementPlayer::alive);
    t.field("init", &MovementPlayer::init);
    t.field("DieHash", &MovementPlayer::DieHash);
    t.field("rb", &MovementPlayer::rb);
    t.field("MySpeed", &MovementPlayer::MySpeed);
    t.handler("move", &MovementPlayer::move);
    t.handler("jumping", &MovementPlayer::jumping);
    t.handler("movement", &MovementPlayer::movement);
    t.handler("flip", &MovementPlayer::flip);
    t.handler("shooting", &MovementPlayer::shooting);
    t.handler("healthRegen", &MovementPlayer::healthRegen);
    t.handler("BlinkAway", &MovementPlayer::BlinkAway);
    t.handler("setPower", &MovementPlayer::setPower);
}

PowerUps* MovementPlayer::powerUps() {
    // Held once found; a copied hero (a clone) finds its own.
    PowerUps* held = powerUps_.get();
    // The parent check catches a reference that still points at another hero's child. The result
    // can be null, and then the next call searches again.
    if (!held || !held->transform()->isChildOf(transform()))
        powerUps_ = held = gameObject()->getComponentInChildren<PowerUps>(true);
    return held;
}

void MovementPlayer::awake() {
    rb = getComponent<Rigidbody>();
    anim = getComponent<Animator>();
    // Hashed once here so that deathSequence() can set the trigger by id.
    DieHash = Animator::stringToHash("Die");
}

void MovementPlayer::update() {
    if (stoodDown_) return;
    // Keys and the pad walk and jump through the on-screen buttons (ActionButton), so every
    // input walks at movementSpeed and stops when let go.
    const float dt = Time::deltaTime();
    if (HealthCount > 0) {
        if (forward) {
            setAnimFloat("speed", 1);
            // A blocked hero keeps the walking pose but gets speed 0. At movementSpeed 10 and a
            // frame of 0.02 s, an open path gives 0.2 units.
            walkBy((collidedLeft ? 0 : movementSpeed) * dt);
        }
        if (back) {
            setAnimFloat("speed", 1);
            walkBy(-(collidedRight ? 0 : movementSpeed) * dt);
        }
    } else if (alive) {
        // A hit only lowers HealthCount; the death starts here, on an update. deathSequence()
        // clears alive, so this branch does not run again while alive stays false.
        deathSequence();
    }
}

void MovementPlayer::move(int m) {
    if (HealthCount <= 0) return;
    // Only the starts are refused. Stops must still pass, because standDown() sets the flag first
    // and then calls move(2) and move(4).
    if (stoodDown_ && (m == 1 || m == 3)) return;
    switch (m) {
    case 1:
        // A second press toggles the walk off but leaves the pose to the next stop.
        if (forward) {
            forward = false;
        } else {
            // Turn before walking: update() moves by the flags alone and never corrects the
            // facing.
            if (flipped) flip();
            forward = true;
        }
        break;
    case 2:
        forward = false;
        setAnimFloat("speed", 0);
        break;
    case 3:
        if (back) {
            setAnimFloat("speed", 0);
            back = false;
        } else {
            if (!flipped) flip();
            back = true;
        }
        break;
    case 4:
        back = false;
        setAnimFloat("speed", 0);
        break;
    default:
        break;
    }
}

void MovementPlayer::jumping() {
    if (HealthCount <= 0 || jump || stoodDown_) return;
    setAnimBool("Jump", true);
    playSound(0);
    // Replaces the current velocity, so take-off speed does not depend on earlier vertical motion.
    // The zero x does not stop a walk, which moves the transform instead.
    if (Rigidbody* body = rb.get()) body->setVelocity({0.0f, jumpPower});
    jump = true;
}

// Passing false only lifts the block; a walk stopped here needs a new press.
void MovementPlayer::standDown(bool on) {
    stoodDown_ = on;
    if (!on) return;
    move(2);
    move(4);
}

// Bypasses the checks in move() and jumping(): no health test, no toggle, no turn. Setting jump
// this way gives no take-off, yet makes jumping() refuse.
void MovementPlayer::movement(int a) {
    if (a == 0) forward = true;
    else if (a == 1) back = true;
    else if (a == 2) jump = true;
}

// The flag and the sign of the x scale change together, since move() trusts the flag to decide
// whether to turn.
void MovementPlayer::flip() {
    // The camera's look-ahead faces the walking direction; it comes with the camera's follow.
    flipped = !flipped;
    Transform& t = gameObject()->transform();
    t.localScale.x = -t.localScale.x;
    // The double-coins icon (child 0's child 2) is turned back so that it stays readable.
    if (t.childCount() > 0) {
        Transform* powers = t.getChild(0);
        if (powers->childCount() > 2) {
            Transform* icon = powers->getChild(2);
            // Two mirrorings cancel: a parent at -1 times an icon at -1 shows the icon at +1.
            icon->localScale.x = -icon->localScale.x;
        }
    }
}

void MovementPlayer::walkBy(float dx) const {
    // Leaves the transform untouched when blocked; a blocked backward walk yields -0, which also
    // equals 0.
    if (dx == 0) return;
    gameObject()->transform().translate({dx, 0.0f, 0.0f});
}

void MovementPlayer::setAnimFloat(const char* name, float value) const {
    // Parameters the controller lacks are skipped silently.
    if (Animator* a = anim.get(); a && a->hasParameter(name)) a->setFloat(name, value);
}

void MovementPlayer::setAnimBool(const char* name, bool value) const {
    if (Animator* a = anim.get(); a && a->hasParameter(name)) a->setBool(name, value);
}

void MovementPlayer::setAnimTrigger(const char* name) const {
    if (Animator* a = anim.get(); a && a->hasParameter(name)) a->setTrigger(name);
}

void MovementPlayer::playAnimState(const char* name) const {
    // The name is a state, not a parameter, so the test is for a controller.
    if (Animator* a = anim.get(); a && a->controller) a->play(name);
}

void MovementPlayer::playSound(int cue) const {
    if (SoundManeger* sound = SoundManeger::find()) sound->PlaySFX(cue);
}
