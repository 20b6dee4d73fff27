#pragma once
// The game's physics layers (GameObject::layer) and what each holds. Scene and level files write
// these numbers; the layer matrix switches pairs of them during play.

#include "platform/core/GameObject.h"

#include <cstdint>

namespace GameLayer {
enum : int {
    Default = GameObject::defaultLayer, // ground, scenery and whatever names no layer
    Tappable = 3,                       // the guide's next and skip buttons, hit by taps
    Hero = 9,                           // the hero's colliders; apart from Enemy while he is hurt
    Enemy = 10,                         // enemies and hazards; ignores itself during play
    HeroProjectile = 11,                // fire balls and hammers
    Coin = 12,
};

/// The layer-mask bit of a layer, for ray casts and overlap tests.
constexpr uint32_t bit(int layer) { return 1u << layer; }
} // namespace GameLayer
