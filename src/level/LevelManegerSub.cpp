// Doors, houses, portals and instant zones into a level's sub-level or bonus room and back.

#include "hero/MovementPlayer.h"
#include "level/Singles.h"
#include "level/LevelManeger.h"
#include "level/LevelToSub.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {
constexpr double doorDelay = 0.45; // s of game time between the door's use and the passage
} // namespace

void LevelManeger::useDoor() {
    GameObject* zone = CurrentObject.get();
    if (!zone) {
        Log::error(cat(gameObject()->name, ": LevelManeger.LvlToSub: action 1 without a CurrentObject; no passage"));
    } else if (zone->name == "Portal") {
        if (MovementPlayer* movement = Singles::hero()) movement->BlinkAway();
        startRoutine(DoorAnimation(zone));
    } else if (zone->compareTag("House") || zone->compareTag("HouseDoor")) {
        playSound(12);
        startRoutine(DoorAnimation(zone));
    } else if (auto* door = zone->getComponent<LevelToSub>()) {
        door->SwapLevel();
    } else {
        Log::error(cat(zone->name, ": no LevelToSub on the sub-level zone; no passage"));
    }
    showAction(false);
}

Routine LevelManeger::DoorAnimation(Ref<GameObject> door) {
    co_await WaitForSeconds(doorDelay);
    // The level copy may have gone in the meantime (the map, a restart).
    GameObject* g = door.get();
    if (!g) co_return;
    if (auto* passage = g->getComponent<LevelToSub>())
        passage->SwapLevel();
    else
        Log::error(cat(g->name, ": no LevelToSub on the door; no passage"));
}
