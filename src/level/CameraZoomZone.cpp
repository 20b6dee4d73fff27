#include "level/CameraZoomZone.h"

#include "level/CameraMovement.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(CameraZoomZone) {
    t.field("inside", &CameraZoomZone::inside);
}

void CameraZoomZone::hold(bool on) {
    if (CameraMovement* camera = CameraMovement::instance.get()) camera->holdZoomOut(on);
}

// The hero carries several colliders tagged "Hero": the view is held from the first one in to
// the last one out.
void CameraZoomZone::onTriggerEnter(Collider& other) {
    if (!other.gameObject()->compareTag("Hero")) return;
    if (inside++ == 0) hold(true);
}

void CameraZoomZone::onTriggerExit(Collider& other) {
    if (!other.gameObject()->compareTag("Hero") || inside == 0) return;
    if (--inside == 0) hold(false);
}

// A level left or restarted with the hero inside takes the zone away without an exit.
void CameraZoomZone::onDisable() {
    if (inside == 0) return;
    inside = 0;
    hold(false);
}
