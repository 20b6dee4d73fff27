#pragma once
// What happens in play that the level keeps count of or answers: an enemy killed, a coin taken,
// the hero defeated. Enemies, pick-ups and the hero tell it here and the level controller
// listens, so nothing below the level calls up into it. Each is told at once, where the call to
// the level used to stand, so every rule runs in the order it always did.

#include "platform/core/Signal.h"

namespace PlayEvents {

/// A kill the hero earned (after its sound and lifetime count, before its score).
Signal& enemyKilled();
/// A coin or coin reward the hero picked up (after the attempt's count and score).
Signal& coinTaken();
/// The hero's last heart is gone and the game-over panel is due (play has stopped).
Signal& heroDefeated();

} // namespace PlayEvents
