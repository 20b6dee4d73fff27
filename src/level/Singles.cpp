/*
 * Resolves the scene's single objects in two steps: named() finds and holds the object, then
 * part() finds and holds a component on it. Each accessor keeps its own pair of static handles, so
 * several components of the camera object can be held side by side.
 */
#include "level/Singles.h"

#include "hero/Initialization.h"
#include "hero/MovementPlayer.h"
#include "hero/PowerUps.h"
#include "level/CameraMovement.h"
#include "level/LevelManeger.h"
#include "shell/SoundManeger.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace Singles {

namespace {

Ref<GameObject> heroHeld, cameraHeld, hudHeld, soundHeld;

/// A component of a held object, itself held: found once on that object.
template <class T>
T* part(GameObject* owner, Ref<T>& held, Ref<GameObject>& heldOn) {
    if (!owner) return nullptr;
    // A new owner or a destroyed component forces a fresh look-up; a component that was not found
    // is looked for again on the next call.
    if (heldOn.get() != owner || !held) {
        held = owner->getComponent<T>();
        heldOn = owner;
    }
    return held.get();
}

} // namespace

GameObject* named(Ref<GameObject>& held, const char* name) {
    // A switched-off object stays held, so it is returned again once it is active, without a
    // search.
    if (GameObject* g = held.get()) return g->activeInHierarchy() ? g : nullptr;
    GameObject* found = GameObject::Find(name);
    // A failed search stores null, which makes the next call search again.
    held = found;
    return found;
}

GameObject* heroObject() {
    return named(heroHeld, "Player");
}

MovementPlayer* hero() {
    static Ref<MovementPlayer> held;
    static Ref<GameObject> on;
    return part(heroObject(), held, on);
}

PowerUps* heroPowerUps() {
    MovementPlayer* h = hero();
    return h ? h->powerUps() : nullptr;
}

GameObject* cameraObject() {
    return named(cameraHeld, "Main Camera");
}

GameObject* hudObject() {
    return named(hudHeld, "HUD");
}

SoundManeger* sound() {
    static Ref<SoundManeger> held;
    static Ref<GameObject> on;
    return part(named(soundHeld, "SdkManeger"), held, on);
}

CameraMovement* camera() {
    static Ref<CameraMovement> held;
    static Ref<GameObject> on;
    return part(cameraObject(), held, on);
}

LevelManeger* level() {
    static Ref<LevelManeger> held;
    static Ref<GameObject> on;
    return part(cameraObject(), held, on);
}

Initialization* hud() {
    static Ref<Initialization> held;
    static Ref<GameObject> on;
    return part(cameraObject(), held, on);
}

} // namespace Singles
