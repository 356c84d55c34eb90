#include "platform/core/random.h"

namespace engine {

float Random::value() {
    // 24 random bits map exactly onto floats in [0, 1] with both ends reachable.
    constexpr uint64_t kSteps = (1u << 24) - 1;
    return float(gen_() % (kSteps + 1)) / float(kSteps);
}

float Random::range(float min, float max) {
    if (!(max > min)) {
        return min;
    }
    float v = min + (max - min) * value();
    return v > max ? max : v;
}

int Random::range(int min, int maxExclusive) {
    if (maxExclusive <= min) {
        return min;
    }
    uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(min));
    // Rejection keeps every value equally likely.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do {
        r = gen_();
    } while (r >= limit);
    return int(int64_t(min) + int64_t(r % span));
}

Vec3 Random::insideUnitSphere() {
    while (true) {
        Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (p.sqrLength() <= 1.0f) {
            return p;
        }
    }
}

}  // namespace engine
