#pragma once
// On each power-up pick-up; its tag says the kind: "Magnet", "Shield" or "2x". The hero's touch
// switches that power-up on at once (no stock changes) and removes the pick-up. It acts on the
// first touch as well as while the hero stays, so a hero running through never misses it.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class PowerUPFuntions : public Component {
public:
    Ref<GameObject> Player; // the hero that took it

    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;

private:
    void take(Collider& other);
    bool taken_ = false; // destroyed at the frame's end; a second notice in the same step does nothing
};
