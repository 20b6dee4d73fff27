#pragma once
// The game's random numbers: one Mersenne Twister shared by everything, seedable so that a
// headless run with --seed N replays exactly. The mapping from raw numbers to ranges is our
// own, so a seed gives the same sequence with every standard library (desktop and Android).

#include <cstdint>

class Random {
public:
    /// Restarts the sequence; the same seed always gives the same numbers.
    static void seed(uint32_t value);
    /// An int in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    /// A float in [min, max], both ends included; the bounds may come in either order.
    static float range(float min, float max);
    /// A float in [0, 1], both ends included.
    static float value();
};
