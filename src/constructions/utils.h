#pragma once
// Grid and segment arithmetic for the building editor. Single precision
// throughout, with the exact steps that decide halves and edges.

#include <vector>

#include "platform/core/handles.h"
#include "platform/core/math.h"

namespace Quillmarsh {

class Utils {
  public:
    // i moved to the nearest multiple of gridSize; exact halves go to the even multiple.
    static float roundToGrid(float i, float gridSize);
    // x and y rounded as above; z is 0.
    static engine::Vec3 roundToGrid(engine::Vec3 v, float gridSize);
    // Distance from c to the line through a and b (the triangle's height over a–b).
    static float pointConstrDistance(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c);
    // Where segment p1–p2 crosses the axis-parallel segment p3–p4, or kMiss.
    static engine::Vec3 vectorIntersection(engine::Vec3 p1, engine::Vec3 p2, engine::Vec3 p3,
                                           engine::Vec3 p4);
    // The miss value of vectorIntersection.
    static constexpr engine::Vec3 kMiss{0, 0, -1};
};

}  // namespace Quillmarsh

// Points closer than this (squared distance) are the same point.
inline constexpr float kPointEpsilonSq = 9.99999944e-11f;
// The approximate equality of points used by the pool, the joints and the editor.
inline bool samePoint(engine::Vec3 a, engine::Vec3 b) {
    return (a - b).sqrLength() < kPointEpsilonSq;
}
inline bool samePoint(engine::Vec2 a, engine::Vec2 b) {
    return (a - b).sqrLength() < kPointEpsilonSq;
}

class PGExtensions {
  public:
    // True when t is an element of arr; two absent entries count as the same.
    static bool Contains(const std::vector<engine::ObjectRef>& arr, const engine::ObjectRef& t);
};
