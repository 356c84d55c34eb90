// Collider shapes: validation and building. Debian's Box2D keeps its assertions on, so every
// shape is checked here, after scaling, against what Box2D would assert on: polygon corners
// it would weld together, hulls with no area, zero-length segments, and shapes so large (or so
// far from their body) that their mass or inertia overflows a float.

#include <cmath>

#include "platform/physics2d/physics2d_backend.h"

namespace engine {

namespace {

// Shapes smaller than Box2D's collision tolerance collide badly and polygons this thin
// trip its area assertions; 5 mm is far below anything the game draws.
constexpr float kMinSize = kMinColliderSize;
// The refusal texts below spell out 5 mm and 2.5 mm, which is right only while both constants are
// 0.005. A Box2D built with another slop stops the compile here.
static_assert(kMinColliderSize == b2_linearSlop);
// Box2D welds polygon corners closer than this into one.
constexpr float kWeld = 0.5f * b2_linearSlop;

bool withinReach(b2Vec2 p) {
    // Each axis is tested on its own, so the allowed region is a square around the body's origin.
    // A NaN or infinite coordinate fails the comparison and counts as out of reach.
    return std::fabs(p.x) <= kMaxColliderReach && std::fabs(p.y) <= kMaxColliderReach;
}

std::string reachProblem() {
    return "lies more than " + toText(kMaxColliderReach) + " m from its body";
}

std::string tooLarge() {
    return "over " + toText(kMaxColliderSize) + " m across";
}

bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

float cross(b2Vec2 a, b2Vec2 b) {
    // Positive when b lies counter-clockwise from a; its size is twice the area of the triangle
    // they span.
    return a.x * b.y - a.y * b.x;
}

float signedArea(const std::vector<b2Vec2>& v) {
    float twice = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        // The shoelace sum, with the modulo closing the loop. For the unit square (0,0), (1,0),
        // (1,1), (0,1) the terms are 0, 1, 1, 0, giving an area of 1. Clockwise order gives -1.
        twice += cross(v[i], v[(i + 1) % v.size()]);
    }
    return 0.5f * twice;
}

std::string convexProblem(const std::vector<b2Vec2>& v) {
    const size_t n = v.size();
    // The result is a sentence fragment for the caller to complete, empty when the polygon is
    // fine. The count comes first because the later loops and Box2D's own hull code rely on 3 to 8
    // corners.
    if (n < 3 || n > size_t(b2_maxPolygonVertices)) {
        return "has " + std::to_string(n) + " points (a polygon takes 3 to 8)";
    }
    for (const b2Vec2& p : v) {
        if (!p.IsValid()) {
            return "has a point that is not finite";
        }
        if (!withinReach(p)) {
            return reachProblem();
        }
    }
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            // All pairs are measured, not just neighbours, since the widest span may be a
            // diagonal: a 3 by 4 rectangle is 5 across.
            if (!(b2Distance(v[i], v[j]) <= kMaxColliderSize)) {
                return "is " + tooLarge() + " (corners " + std::to_string(i) + " and " +
                       std::to_string(j) + ")";
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (b2Distance(v[i], v[(i + 1) % n]) < kMinSize) {
            return "has corners " + std::to_string(i) + " and " + std::to_string((i + 1) % n) +
                   " closer than 5 mm";
        }
    }
    const float area = signedArea(v);
    // The floor is 25 square millimetres. A sliver 1 m long and 0.02 mm thick has only 20, so it
    // is refused although its corners are far apart.
    if (std::fabs(area) < kMinSize * kMinSize) {
        return "encloses no area";
    }
    // Either winding is accepted; this sign makes the inside of each edge come out positive in the
    // test below.
    const float orientation = area > 0 ? 1.0f : -1.0f;
    for (size_t i = 0; i < n; ++i) {
        const b2Vec2 a = v[i];
        const b2Vec2 e = v[(i + 1) % n] - a;
        // The cross product equals the edge length times the distance from the edge's line, so
        // scaling by the length makes the tolerance a fixed distance.
        const float tolerance = 1e-5f * e.Length();  // 10 µm off the line still counts as on it
        for (size_t j = 0; j < n; ++j) {
            // Testing every corner against every edge also catches a star whose path always turns
            // the same way, which a check of successive turns would accept.
            if (j != i && j != (i + 1) % n && orientation * cross(e, v[j] - a) < -tolerance) {
                return "is not convex (corner " + std::to_string(j) + " is outside edge " +
                       std::to_string(i) + ")";
            }
        }
    }
    // What Box2D keeps after welding near corners must still enclose an area.
    std::vector<b2Vec2> kept;
    // Neighbours are at least 5 mm apart by now, so only corners that are not adjacent can merge.
    // A diamond 40 mm long and 2 mm thick covers 40 square millimetres, but losing one of its near
    // corners leaves a triangle of 20, below the floor.
    for (const b2Vec2& p : v) {
        bool unique = true;
        for (const b2Vec2& k : kept) {
            if (b2DistanceSquared(p, k) < kWeld * kWeld) {
                unique = false;
                break;
            }
        }
        if (unique) {
            kept.push_back(p);
        }
    }
    if (kept.size() < 3 || std::fabs(signedArea(kept)) < kMinSize * kMinSize) {
        return "is too thin (corners closer than 2.5 mm merge)";
    }
    return {};
}

std::vector<b2Vec2> toB2(const std::vector<Vec2>& points) {
    std::vector<b2Vec2> out;
    out.reserve(points.size());
    for (Vec2 p : points) {
        out.emplace_back(p.x, p.y);
    }
    return out;
}

}  // namespace

namespace shapes2d {

std::string polygonProblem(const std::vector<Vec2>& points) {
    std::string p = convexProblem(toB2(points));
    return p.empty() ? p : "points refused: the polygon " + p;
}

std::string edgeProblem(const std::vector<Vec2>& points) {
    if (points.size() < 2) {
        return "points refused: an edge needs at least 2 points, got " +
               std::to_string(points.size());
    }
    // Each point is found finite before its distance to the previous one is taken, so the distance
    // never involves a NaN.
    for (size_t i = 0; i < points.size(); ++i) {
        if (!finite(points[i])) {
            return "points refused: point " + std::to_string(i) + " is not finite";
        }
        if (i > 0 && (points[i] - points[i - 1]).length() < kMinSize) {
            return "points refused: points " + std::to_string(i - 1) + " and " + std::to_string(i) +
                   " are closer than 5 mm";
        }
    }
    return {};
}

Built build(const Collider2D& c, const Placement& p) {
    Built out;
    if (!finite(c.offset)) {
        out.problem = "offset " + toText(c.offset) + " refused (must be finite)";
        return out;
    }
    // The setters' checks are repeated because a registered field can hold a value that no setter
    // has seen.
    if (!std::isfinite(c.friction) || c.friction < 0 || !std::isfinite(c.bounciness) ||
        c.bounciness < 0 || !std::isfinite(c.density) || c.density < 0) {
        out.problem = "friction " + toText(c.friction) + ", bounciness " + toText(c.bounciness) +
                      ", density " + toText(c.density) + " refused (each must be finite and >= 0)";
        return out;
    }
    if (!p.scale.IsValid() || !p.position.IsValid() || !std::isfinite(p.angle)) {
        out.problem = "its object's transform is not finite";
        return out;
    }
    const b2Rot rot(p.angle);
    auto toBody = [&](Vec2 local) {
        // Scale first, then rotate, then move. With scale (2, 1), a 90 degree angle and position
        // (3, 0), the local point (1, 0) becomes (2, 0), then (0, 2), then (3, 2).
        return p.position + b2Mul(rot, b2Vec2(p.scale.x * local.x, p.scale.y * local.y));
    };
    // Only a refusal needs it; formatting it for every shape is measurable in a run switch.
    auto scaleText = [&] { return " at scale " + toText(Vec2{p.scale.x, p.scale.y}); };

    if (auto* box = componentAs<const BoxCollider2D>(&c)) {
        if (!finite(box->size) || box->size.x <= 0 || box->size.y <= 0) {
            out.problem =
                "size " + toText(box->size) + " refused (each side must be finite and above 0)";
            return out;
        }
        // A mirrored object has a negative scale, and the box needs positive sides.
        const float w = std::fabs(box->size.x * p.scale.x);
        const float h = std::fabs(box->size.y * p.scale.y);
        // Written as a negated test so that a NaN, which fails every comparison, is refused
        // instead of slipping past.
        if (!(w >= kMinSize && h >= kMinSize)) {
            out.problem =
                "size " + toText(box->size) + scaleText() + " refused (under 5 mm across)";
            return out;
        }
        if (!(w <= kMaxColliderSize && h <= kMaxColliderSize)) {
            out.problem =
                "size " + toText(box->size) + scaleText() + " refused (" + tooLarge() + ")";
            return out;
        }
        // Only the centre is held to the reach; the corners may lie up to half the box's size
        // beyond it.
        if (!withinReach(toBody(c.offset))) {
            out.problem =
                "offset " + toText(c.offset) + scaleText() + " refused (" + reachProblem() + ")";
            return out;
        }
        b2PolygonShape shape;
        // SetAsBox takes half sides: a side of 2 at scale 1.5 gives w = 3 and passes 1.5.
        shape.SetAsBox(0.5f * w, 0.5f * h, toBody(c.offset), p.angle);
        out.polygons.push_back(shape);
    } else if (auto* circle = componentAs<const CircleCollider2D>(&c)) {
        if (!std::isfinite(circle->radius) || circle->radius <= 0) {
            out.problem =
                "radius " + toText(circle->radius) + " refused (must be finite and above 0)";
            return out;
        }
        // A circle stays round under uneven scale and takes the larger factor: radius 0.5 at scale
        // (2, -3) becomes 1.5.
        const float r = circle->radius * std::fmax(std::fabs(p.scale.x), std::fabs(p.scale.y));
        // The limits are widths, so a radius is held to half of them, here 2.5 mm.
        if (!(r >= 0.5f * kMinSize)) {
            out.problem =
                "radius " + toText(circle->radius) + scaleText() + " refused (under 5 mm across)";
            return out;
        }
        if (!(r <= 0.5f * kMaxColliderSize)) {
            out.problem =
                "radius " + toText(circle->radius) + scaleText() + " refused (" + tooLarge() + ")";
            return out;
        }
        if (!withinReach(toBody(c.offset))) {
            out.problem =
                "offset " + toText(c.offset) + scaleText() + " refused (" + reachProblem() + ")";
            return out;
        }
        b2CircleShape shape;
        shape.m_p = toBody(c.offset);
        shape.m_radius = r;
        out.circles.push_back(shape);
    } else if (auto* poly = componentAs<const PolygonCollider2D>(&c)) {
        std::vector<b2Vec2> placed;
        for (Vec2 q : poly->points) {
            // The offset is added before scaling, so it stretches and turns together with the
            // points.
            placed.push_back(toBody(q + c.offset));
        }
        if (std::string problem = convexProblem(placed); !problem.empty()) {
            out.problem = "points refused: the polygon" +
                          (p.scale == b2Vec2(1, 1) ? std::string() : scaleText()) + " " + problem;
            return out;
        }
        b2PolygonShape shape;
        // convexProblem has already guaranteed the corner count and area that Set asserts on.
        // Mirroring may have reversed the winding, which does no harm because Set builds its own
        // hull.
        shape.Set(placed.data(), int32(placed.size()));
        out.polygons.push_back(shape);
    } else if (auto* edge = componentAs<const EdgeCollider2D>(&c)) {
        if (std::string problem = edgeProblem(edge->points); !problem.empty()) {
            out.problem = problem;
            return out;
        }
        std::vector<b2Vec2> placed;
        for (Vec2 q : edge->points) {
            placed.push_back(toBody(q + c.offset));
        }
        for (size_t i = 1; i < placed.size(); ++i) {
            // The raw spacing passed above, but scale can shrink it: points 10 mm apart at scale
            // 0.25 end up 2.5 mm apart.
            if (b2Distance(placed[i - 1], placed[i]) < kMinSize) {
                out.problem = "points refused: points " + std::to_string(i - 1) + " and " +
                              std::to_string(i) + scaleText() + " are closer than 5 mm";
                // Earlier segments are already in the list, so they are removed to keep a refused
                // collider from returning half a chain.
                out.edges.clear();
                return out;
            }
            if (!withinReach(placed[i - 1]) || !withinReach(placed[i])) {
                out.problem = "points refused: point " +
                              std::to_string(withinReach(placed[i - 1]) ? i : i - 1) + scaleText() +
                              " " + reachProblem();
                out.edges.clear();
                return out;
            }
            b2EdgeShape shape;
            // Each pair of successive points becomes its own segment that collides from both
            // sides, so 4 points give 3 edges. The chain is not closed back to its first point.
            shape.SetTwoSided(placed[i - 1], placed[i]);
            out.edges.push_back(shape);
        }
    } else {
        out.problem = "is not a collider type the 2D physics knows";
    }
    return out;
}

}  // namespace shapes2d

bool Pose2::finite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(angleDeg);
}

}  // namespace engine
