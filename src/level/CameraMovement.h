#pragma once
// The camera controller of "Main Camera": follow, bounds, freeze, zoom, shake and the background
// sprite. The level controller sets its bounds and asks it to snap, zoom back and change the
// background; the hero's physics step asks for the zoom transitions.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Sprite.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

class CameraMovement : public Component {
public:
    glm::vec2 velocity{0.0f}; // smoothing velocities of the follow, x and y
    Ref<GameObject> player;   // the hero
    glm::vec3 offset{0.0f};
    bool camFreeze = false; // horizontal follow stopped
    float SmoothTimeY = 0, SmoothTimeX = 0;
    bool Bounds = false;
    float MaxYDistance = 0, MaxXDistance = 0, MinYDistance = 0, MinXDistance = 0; // world units
    Ref<GameObject> BG; // the background sprite object
    Asset<Sprite> SubLevel1BG;
    std::vector<Asset<Sprite>> NormalBG;
    int NormalBgNumber = 0;
    bool InSub = false;
    bool Zoom = false;   // the camera should be zoomed out
    bool ZoneZoom = false; // a camera zone (a boss arena) holds the zoomed-out view while the hero is in it
    float CamHeight = 1.5f; // units above the ground the hero stands on that the camera aims; the zoom sets it
    bool StartZooming = false;
    static inline Ref<CameraMovement> instance;
    float SmoothTimeZoom = 0;
    float shaketimer = 0;  // s
    float shakeamount = 0; // units
    float yVelocity = 0;
    glm::vec3 pos{0.0f};

    static constexpr float normalSize = 2.8f;  // orthographic size, units (half the visible height)
    static constexpr float zoomedSize = 3.5f;  // zoomed out while the hero is high up
    static constexpr float heroTop = 1.2f;     // units from the hero's feet to the top of his head
    static constexpr float headroom = 0.4f;    // units kept clear above his head before the camera rises

    void awake() override;
    void lateUpdate() override;

    /// Snaps the camera to the hero.
    void cam();
    /// Starts a shake of `power` units for `duration` seconds.
    void cameraShake(float power, float duration);
    /// Back to the normal zoom at once.
    void zoom();
    /// Holds the zoomed-out view (on) or lets it go (off), easing there from the current size.
    void holdZoomOut(bool on);
    /// Background sprite and scale: 1 the world background, 2 the sub-level one.
    void ChangeBG(int mode);

    /// The camera's height for the hero at `hero`: the ground he stands on plus CamHeight. In the
    /// air he keeps the height he left from, so a jump's landing stays in view; the camera goes
    /// down with him below it, and up only once his head nears the top of the view.
    float followHeight(const GameObject& hero);

private:
    void followBackground();
    float zoomedHeight() const { return baseHeight_ * zoomedSize / normalSize; }

    float baseHeight_ = 1.5f;  // the scene's CamHeight, at the normal zoom
    float standY_ = 0;         // the height of the ground the hero last stood on
    bool standKnown_ = false;  // cleared by a snap: the next frame takes the hero's height
};

/// One critically damped spring step of `current` towards `target` over `dt` seconds, with no
/// speed limit; `velocity` carries over between calls.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt);
