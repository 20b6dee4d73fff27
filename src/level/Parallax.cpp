/*
 * Start takes the camera's place and each layer's x as the zero point. From then on each late
 * update adds the camera's horizontal step, scaled per layer, to that layer's target and eases the
 * layer towards it.
 */
#include "level/Parallax.h"
#include "level/Singles.h"

#include "platform/core/Transform.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <glm/common.hpp>

REFLECT_COMPONENT(Parallax) {
    t.field("backgrounds", &Parallax::backgrounds);
    t.field("parallaxScales", &Parallax::parallaxScales);
    t.field("smoothing", &Parallax::smoothing);
    t.field("cam", &Parallax::cam);
    t.field("previouscampos", &Parallax::previouscampos);
}

void Parallax::start() {
    if (Camera* main = Camera::main()) cam = main->gameObject();
    else cam = Singles::cameraObject();
    if (GameObject* c = cam.get()) previouscampos = c->transform().position();
    // Scales loaded with the scene are replaced here; a missing layer keeps scale 0.
    parallaxScales.assign(backgrounds.size(), 0.0f);
    targets_.assign(backgrounds.size(), 0.0f);
    for (size_t i = 0; i < backgrounds.size(); ++i)
        if (GameObject* layer = backgrounds[i].get()) {
            parallaxScales[i] = -layer->transform().position().z;
            targets_[i] = layer->transform().position().x;
        }
}

void Parallax::lateUpdate() {
    GameObject* c = cam.get();
    if (!c) return;
    const glm::vec3 now = c->transform().position();
    // Past 1 the easing would overshoot and the layers would drift further every frame.
    const float t = std::min(1.0f, smoothing * Time::deltaTime());
    if (targets_.size() != backgrounds.size()) targets_.resize(backgrounds.size(), 0.0f);
    for (size_t i = 0; i < backgrounds.size() && i < parallaxScales.size(); ++i) {
        GameObject* g = backgrounds[i].get();
        if (!g) continue;
        Transform* layer = &g->transform();
        const glm::vec3 p = layer->position();
        // With the layer at z 10 the scale is -10: a camera step of 0.1 to the right gives -0.1 *
        // -10 = 1 to the right.
        targets_[i] += (previouscampos.x - now.x) * parallaxScales[i];
        layer->setPosition(glm::mix(p, glm::vec3{targets_[i], p.y, p.z}, t));
    }
    // Stored after the loop, so all layers are moved by the same camera step.
    previouscampos = now;
}
