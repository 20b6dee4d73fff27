// MovementPlayer: the weapon menu's choice.

#include "hero/Miscellaneous.h"
#include "hero/MovementPlayer.h"
#include "hero/PlayerManeger.h"
#include "level/CameraMovement.h"

void MovementPlayer::setPower(int a) {
    PlayerManeger::switchWeapon(a);
    // The hero's own camera reference comes first and the shared instance stands in when it is
    // empty. With neither, the weapon is still switched.
    CameraMovement* camera = obj.get() ? obj.get() : CameraMovement::instance.get();
    if (camera)
        if (auto* menus = camera->gameObject()->getComponent<Miscellaneous>()) menus->showWeaponControls();
}
