#include "platform/core/Random.h"

#include <algorithm>
#include <mutex>
#include <random>

namespace {
struct RandomState {
    std::mutex mutex; // audio and loader threads may draw too
    std::mt19937 engine{std::random_device{}()};
};

RandomState& state() {
    static RandomState s;
    return s;
}

uint32_t next() {
    RandomState& s = state();
    std::lock_guard lock(s.mutex);
    return static_cast<uint32_t>(s.engine());
}
} // namespace

void Random::seed(uint32_t value) {
    RandomState& s = state();
    std::lock_guard lock(s.mutex);
    s.engine.seed(value);
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The span may exceed INT_MAX (e.g. INT_MIN..INT_MAX), so it is worked out in 64 bits.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Lemire's multiply-and-reject: unbiased, and a rejection needs a fresh draw only rarely.
    uint64_t product = uint64_t{next()} * span;
    uint32_t low = static_cast<uint32_t>(product);
    if (low < span) {
        uint32_t threshold = static_cast<uint32_t>((uint64_t{1} << 32) % span);
        while (low < threshold) {
            product = uint64_t{next()} * span;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<int>(minInclusive + static_cast<int64_t>(product >> 32));
}

float Random::range(float min, float max) {
    float result = min + (max - min) * value();
    // Rounding may step just past the far bound.
    return min <= max ? std::clamp(result, min, max) : std::clamp(result, max, min);
}

float Random::value() {
    // Dividing by 2^32 - 1 lets both 0 and 1 come out.
    return static_cast<float>(static_cast<double>(next()) / 4294967295.0);
}
