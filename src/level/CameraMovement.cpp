/*
 * Moves the camera once per frame in lateUpdate, in a fixed order: shake jitter, then the follow,
 * then the zoom transition. The follow runs only while the game state is Playing; shake and zoom
 * run in other states too. The other methods mostly set state that lateUpdate acts on, such as
 * shaketimer, StartZooming or standKnown_. Follow and zoom share CamHeight, which the zoom sets
 * and the next follow reads, and both ease through smoothDamp with velocities kept between frames.
 */
#include "level/CameraMovement.h"

#include "hero/MovementPlayer.h"
#include "level/Statemachine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

REFLECT_COMPONENT(CameraMovement) {
    t.field("velocity", &CameraMovement::velocity);
    t.field("player", &CameraMovement::player);
    t.field("offset", &CameraMovement::offset);
    t.field("camFreeze", &CameraMovement::camFreeze);
    t.field("SmoothTimeY", &CameraMovement::SmoothTimeY);
    t.field("SmoothTimeX", &CameraMovement::SmoothTimeX);
    t.field("Bounds", &CameraMovement::Bounds);
    t.field("MaxYDistance", &CameraMovement::MaxYDistance);
    t.field("MaxXDistance", &CameraMovement::MaxXDistance);
    t.field("MinYDistance", &CameraMovement::MinYDistance);
    t.field("MinXDistance", &CameraMovement::MinXDistance);
    t.field("BG", &CameraMovement::BG);
    t.field("SubLevel1BG", &CameraMovement::SubLevel1BG);
    t.field("NormalBG", &CameraMovement::NormalBG);
    t.field("NormalBgNumber", &CameraMovement::NormalBgNumber);
    t.field("InSub", &CameraMovement::InSub);
    t.field("Zoom", &CameraMovement::Zoom);
    t.field("ZoneZoom", &CameraMovement::ZoneZoom);
    t.field("CamHeight", &CameraMovement::CamHeight);
    t.field("StartZooming", &CameraMovement::StartZooming);
    t.staticField("instance", &CameraMovement::instance);
    t.field("SmoothTimeZoom", &CameraMovement::SmoothTimeZoom);
    t.field("shaketimer", &CameraMovement::shaketimer);
    t.field("shakeamount", &CameraMovement::shakeamount);
    t.field("yVelocity", &CameraMovement::yVelocity);
    t.field("pos", &CameraMovement::pos);
    t.handler("cam", &CameraMovement::cam);
    t.handler("zoom", &CameraMovement::zoom);
    t.handler("ChangeBG", &CameraMovement::ChangeBG);
}

namespace {

// A uniform point in the unit disc, for the shake's jitter.
glm::vec2 insideUnitCircle() {
    // Draws from the square and rejects its corners, which keeps the points uniform: (0.9, 0.9)
    // has squared length 1.62 and is drawn again.
    for (;;) {
        glm::vec2 p{Random::range(-1.0f, 1.0f), Random::range(-1.0f, 1.0f)};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

} // namespace

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // A frame of no length leaves both position and velocity as they were.
    if (dt <= 0) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot: a spring that passes its target stops on it.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        velocity = 0;
    }
    return output;
}

// The scene's CamHeight has to be captured here, because zoom() and the zoom transition overwrite
// that field later.
void CameraMovement::awake() {
    instance = this;
    offset = transform()->position();
    // The scene's height frames the normal view; the zoomed view keeps the ground at the same place
    // on screen, above the on-screen controls.
    baseHeight_ = CamHeight;
}

float CameraMovement::followHeight(const GameObject& hero) {
    const float y = hero.transform().position().y;
    const auto* mover = hero.getComponent<MovementPlayer>();
    const auto* body = hero.getComponent<Rigidbody>();
    // A bounce off a spring leaves the jump flag clear, so a rising or falling body counts as airborne too.
    constexpr float still = 0.5f; // units per second
    const bool airborne = (mover && mover->jump) || (body && std::abs(body->velocity().y) > still);
    // On the ground, or on the first call after a snap, the hero's own height becomes the
    // reference.
    if (!airborne || !standKnown_) {
        standY_ = y;
        standKnown_ = true;
    } else {
        // Falling below the take-off height lowers the reference at once, so the camera goes down
        // with him.
        standY_ = std::min(standY_, y);
        float view = normalSize;
        if (const Camera* lens = gameObject()->getComponent<Camera>()) view = lens->orthographicSize;
        // The highest the hero's feet may be before the view must rise. With standY_ 0, CamHeight
        // 1.5 and view 2.8 this is 1.5 + 2.8 - 0.4 - 1.2 = 2.7; feet at 3.0 lift the reference by
        // 0.3.
        const float highest = standY_ + CamHeight + view - headroom - heroTop;
        if (y > highest) standY_ += y - highest;
    }
    return standY_ + CamHeight;
}

void CameraMovement::cam() {
    // The freeze ends even when there is no hero to snap to.
    camFreeze = false;
    GameObject* hero = player.get();
    if (!hero) return;
    pos = {hero->transform().position().x, 0.0f, -9.0f};
    transform()->setPosition(pos);
    standKnown_ = false;
}

void CameraMovement::cameraShake(float power, float duration) {
    // A new shake replaces the time and strength of one still running; they don't add up.
    shaketimer = duration;
    shakeamount = power;
}

void CameraMovement::zoom() {
    // Starting just short of normalSize puts the size inside the end tolerance, so unless a
    // zoomed-out flag still holds, the next lateUpdate finishes the transition and restores
    // CamHeight to baseHeight_.
    if (Camera* camera = gameObject()->getComponent<Camera>()) camera->orthographicSize = normalSize - 0.01f;
    CamHeight = baseHeight_ - 0.2f;
    Zoom = false;
    StartZooming = true;
}

void CameraMovement::holdZoomOut(bool on) {
    // Repeating the current state must not restart the transition.
    if (ZoneZoom == on) return;
    ZoneZoom = on;
    StartZooming = true;
}

void CameraMovement::followBackground() {
    // In a sub-level the background stays where it is instead of travelling with the camera.
    if (InSub) return;
    GameObject* bg = BG.get();
    if (!bg) return;
    const glm::vec3 camera = transform()->position();
    const float drop = NormalBgNumber == 2 ? -0.35f : 0.42f; // the second world's art sits lower
    bg->transform().setPosition({camera.x, camera.y + drop, bg->transform().position().z});
}

void CameraMovement::lateUpdate() {
    const float dt = Time::deltaTime();

    if (shaketimer > 0) {
        const glm::vec2 d = insideUnitCircle() * shakeamount;
        const glm::vec3 p = transform()->position();
        transform()->setPosition({p.x + d.x, p.y + d.y, p.z + d.y});
        shaketimer -= dt;
        // The follow below may not run in this state, so the background is moved along here as
        // well.
        followBackground();
    }

    GameObject* hero = player.get();
    if (hero && Statemachine::State() == GameState::Playing) {
        const glm::vec3 target = hero->transform().position();
        glm::vec3 p = transform()->position();
        // Computed before the freeze test because camFreeze stops only the horizontal follow. The
        // smoothing time is given in frames: scaled by dt, it makes omega * dt inside the spring 2
        // / SmoothTimeY at any frame length above the 0.0001 floor.
        float y = smoothDamp(p.y, followHeight(*hero), velocity.y, SmoothTimeY * dt, dt);
        if (!camFreeze) {
            float x = smoothDamp(p.x, target.x, velocity.x, SmoothTimeX * dt, dt);
            // NaN has to be caught before the clamps, which would let it through.
            if (std::isnan(x) || std::isnan(y)) {
                Log::trace("NAN");
                x = target.x;
                y = 1.018173f;
            }
            p.x = x;
            if (Bounds) p.x = std::clamp(p.x, MinXDistance, MaxXDistance);
        } else if (std::isnan(y)) {
            Log::trace("NAN");
            y = 1.018173f;
        }
        // std::clamp requires each minimum to be no greater than its maximum, so the limits must
        // be set in order before Bounds is switched on.
        p.y = Bounds ? std::clamp(y, MinYDistance, MaxYDistance) : y;
        transform()->setPosition(p);
        followBackground();
    }

    Camera* camera = gameObject()->getComponent<Camera>();
    if (StartZooming && camera) {
        // Any one of the three flags keeps the view out; releasing a camera zone while Zoom is
        // still set leaves it zoomed out.
        const bool out = Zoom || InSub || ZoneZoom;
        const float size = out ? zoomedSize : normalSize;
        camera->orthographicSize =
            smoothDamp(camera->orthographicSize, size, yVelocity, SmoothTimeZoom * dt, dt);
        // The aim height switches at once and the follow's spring eases the camera there. A base
        // of 1.5 becomes 1.5 * 3.5 / 2.8 = 1.875, the same share of the view's half height.
        CamHeight = out ? zoomedHeight() : baseHeight_;
        // The spring only nears its target, so the transition ends within a thousandth of a unit
        // and lands on the exact size, keeping the view's scale the same from zoom to zoom.
        constexpr float near = 0.001f;
        // The size is approached from below when zooming out and from above when zooming in, so
        // each direction tests its own side.
        if (out ? camera->orthographicSize >= size - near : camera->orthographicSize <= size + near) {
            camera->orthographicSize = size;
            yVelocity = 0;
            StartZooming = false;
        }
    }
}
