#pragma once
// A trigger zone in a level that keeps the camera zoomed out while the hero is inside, so a place
// wider or taller than the normal view (a boss arena with its gates and cannon towers) is seen
// whole. Leaving the zone, or the zone going away with the level, gives the normal view back.

#include "platform/core/Component.h"

class CameraZoomZone : public Component {
public:
    int inside = 0; // hero colliders in the zone now

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void onDisable() override;

private:
    static void hold(bool on);
};
