#pragma once
// The game scene's single objects, each reached one way: the hero and its parts, the camera
// object and its controller, the HUD (its canvas and Initialization), the level controller and
// the sound manager. Each is a handle
// found once, by the name the scene gives it, and held; it is looked for again only when the
// object it held is gone (a scene change, a new engine) or was never there. An object switched
// off counts as absent, as a look-up by name would find nothing.

#include "platform/core/Object.h"
#include "level/Singles.h"

class CameraMovement;
class GameObject;
class Initialization;
class LevelManeger;
class MovementPlayer;
class PowerUps;
class SoundManeger;

namespace Singles {

/// "Player" (tag "Hero"): the hero object, which stays in the scene across levels.
GameObject* heroObject();
MovementPlayer* hero();
/// The hero's power-ups, on its child 0.
PowerUps* heroPowerUps();
/// "Main Camera", which carries the level controller, the HUD, the camera controller and the music.
GameObject* cameraObject();
CameraMovement* camera();
LevelManeger* level();
Initialization* hud();
/// "HUD": the canvas of hearts, energy, coins and buttons; the boss bar is its last child.
GameObject* hudObject();
/// "SdkManeger", which plays the sound cues.
SoundManeger* sound();

/// The one way to hold a single object by its name: what `held` holds while it is there and
/// active, else a look-up by name, which `held` then keeps.
GameObject* named(Ref<GameObject>& held, const char* name);

} // namespace Singles
