#include "level/Raycast.h"

#include "level/GuideScript.h"
#include "level/LevelManeger.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Camera.h"

REFLECT_COMPONENT(Raycast) {}

void Raycast::update() {
    for (const Touch& touch : Input::touches())
        if (touch.phase == TouchPhase::Ended) tapAt(touch.position);
    // The guide's buttons stand in the world, out of the focus's reach: confirm (Return, pad A)
    // presses the one he shows, next when it is there, else skip.
    if (Input::getKeyDown(Key::Enter))
        if (GuideScript* guide = GuideScript::instance.get()) {
            GameObject* next = guide->NextBtn.get();
            GameObject* skip = guide->SkipButton.get();
            if (next && next->activeInHierarchy()) guide->Nexttext();
            else if (skip && skip->activeInHierarchy()) guide->Skip();
        }
}

bool Raycast::tapAt(glm::vec2 screenPoint) {
    Camera* camera = Camera::main();
    if (!camera) return false;
    // Buttons in the world are triggers, so that the hero walks through them.
    if (!Physics::raycast(camera->screenPointToRay(screenPoint), maxDistance, layerMask, &hit, true)) return false;
    Collider* collider = hit.collider.get();
    if (!collider) return false;
    GameObject* g = collider->gameObject();
    if (g->compareTag("SkipOldMan")) {
        if (GuideScript* guide = GuideScript::instance.get()) guide->Skip();
    } else if (g->compareTag("NextOldMan")) {
        if (GameObject* old = GameObject::Find("Old man_1_0"))
            if (auto* guide = old->getComponent<GuideScript>()) guide->Nexttext();
    } else if (g->compareTag("UIRaycast")) {
        if (LevelManeger* level = LevelManeger::instance.get()) level->Tutorial();
    }
    return true;
}
