#pragma once
// Background layers that slide with the camera by their depth, so far scenery seems to move
// slower than the ground: a layer at z moves z times the camera's horizontal step.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/reflect/Reflect.h"
#include "platform/core/GameObject.h"

#include <glm/vec3.hpp>
#include <vector>

class Parallax : public Component {
public:
    std::vector<Ref<GameObject>> backgrounds; // the layers
    std::vector<float> parallaxScales;       // one per layer: minus its z
    float smoothing = 1;                     // easing speed, per second
    Ref<GameObject> cam;                      // the main camera
    glm::vec3 previouscampos{0.0f};          // camera position at the end of the previous frame

    void start() override;
    void lateUpdate() override;

private:
    // Where each layer is heading: its share of every camera step so far. The easing only delays
    // a step (a frame with no game time, under a panel, delays it whole): it never drops it, so a
    // layer's place follows from the camera's place alone, and a restart draws the start's picture.
    std::vector<float> targets_;
};
