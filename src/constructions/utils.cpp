/*
 * Does the editor's geometry as stateless functions: rounding to a grid, distance from a line, and
 * the crossing of a segment with an axis-parallel one. A separate helper searches a list of object
 * references.
 */
#include "constructions/utils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/world.h"

namespace Quillmarsh {

using engine::Vec2;
using engine::Vec3;

float Utils::roundToGrid(float i, float gridSize) {
    const float q = i / gridSize;
    double whole = 0;
    const double frac = std::modf(double(q), &whole);
    float r;
    if (q >= 0) {
        // A half goes to the even neighbour: with gridSize 0.5, 1.25 is q = 2.5 and gives 2 steps,
        // or 1.0, while 1.75 is q = 3.5 and gives 4 steps, or 2.0.
        if (frac == 0.5) {
            r = (int64_t(whole) & 1) == 0 ? float(whole) : float(whole + 1);
        } else {
            // The addition is in single precision on purpose: 0.49999997 rounds up to 1.
            r = std::floor(q + 0.5f);
        }
    } else {
        if (frac == -0.5) {
            r = (int64_t(whole) & 1) == 0 ? float(whole) : float(whole - 1);
        } else {
            r = std::ceil(q - 0.5f);
        }
    }
    return r * gridSize;
}

Vec3 Utils::roundToGrid(Vec3 v, float gridSize) {
    return {roundToGrid(v.x, gridSize), roundToGrid(v.y, gridSize), 0};
}

float Utils::pointConstrDistance(Vec2 a, Vec2 b, Vec2 c) {
    const float ab = (a - b).length();
    const float bc = (b - c).length();
    const float ac = (a - c).length();
    const float s = (ab + bc + ac) * 0.5f;
    // Heron's formula gives the area, and twice the area over the base ab is the height. For ab =
    // 3, bc = 4 and ac = 5, s is 6, the area 6 and the distance 4. The points a and b must differ.
    const float area = std::sqrt(s * (s - ab) * (s - bc) * (s - ac));
    return area / ab * 2.0f;
}

Vec3 Utils::vectorIntersection(Vec3 p1, Vec3 p2, Vec3 p3, Vec3 p4) {
    // Differing x values mean p3–p4 is taken as horizontal at height p3.y; otherwise it is
    // vertical at p3.x.
    if (p3.x != p4.x) {
        const float x = (p2.x - p1.x) * (p3.y - p1.y) / (p2.y - p1.y) + p1.x;
        // The comparisons are strict, so touching an end of either segment still counts as a
        // crossing. A hit has z 0, which sets it apart from kMiss.
        if (x > std::max(p3.x, p4.x) || x < std::min(p3.x, p4.x) || x > std::max(p1.x, p2.x) ||
            x < std::min(p1.x, p2.x)) {
            return kMiss;
        }
        return {x, p3.y, 0};
    }
    const float y = (p2.y - p1.y) * (p3.x - p1.x) / (p2.x - p1.x) + p1.y;
    if (y > std::max(p3.y, p4.y) || y < std::min(p3.y, p4.y) || y > std::max(p1.y, p2.y) ||
        y < std::min(p1.y, p2.y)) {
        return kMiss;
    }
    return {p3.x, y, 0};
}

}  // namespace Quillmarsh

bool PGExtensions::Contains(const std::vector<engine::ObjectRef>& arr, const engine::ObjectRef& t) {
    const engine::GameObject* target = t.get();
    for (const auto& e : arr) {
        if (e.get() == target) {
            return true;
        }
    }
    return false;
}
