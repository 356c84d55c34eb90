#pragma once
// Seeded uniform random numbers. The same seed gives the same sequence on one binary.

#include <cstdint>
#include <random>

#include "platform/core/math.h"

namespace engine {

class Random {
  public:
    explicit Random(uint64_t seed = 0x5157494C4Cull) : gen_(seed) {}
    void seed(uint64_t s) { gen_.seed(s); }
    // Uniform in [0, 1], both ends included.
    float value();
    // Uniform in [min, max], both ends included; min when max < min.
    float range(float min, float max);
    // Uniform integer in [min, maxExclusive); min when the range is empty.
    int range(int min, int maxExclusive);
    // Uniform point inside the unit sphere (length ≤ 1).
    Vec3 insideUnitSphere();

  private:
    std::mt19937_64 gen_;
};

}  // namespace engine
