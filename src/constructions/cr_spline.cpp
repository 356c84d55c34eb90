/*
 * Turns object positions into curve points in two stages: BuildCache reads the positions and
 * samples the exact curve, then getSpline blends between those samples and adds the last control
 * point. getSpline rebuilds the cache on each call, so moved objects are picked up, while Interp
 * and InterpCached alone use what the last BuildCache left.
 */
#include "constructions/cr_spline.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"

using engine::Vec3;

namespace {
// The cache is always this size, however many points are drawn.
constexpr int kCacheSamples = 10;
}  // namespace

void CRSpline::describe(engine::TypeBuilder<CRSpline>& t) {
    t.field("orderedPoints", &CRSpline::orderedPoints);
    t.field("renderInGameView", &CRSpline::renderInGameView);
    t.field("renderGizmos", &CRSpline::renderGizmos);
    t.field("numSections", &CRSpline::numSections);
}

void CRSpline::BuildCache(int numSegments) {
    pts.clear();
    // Holds the place of the doubled first point. Objects A, B, C become A, A, B, C, C; one object
    // becomes A, A, A; none leaves a single zero point.
    pts.push_back({});
    // A control object that is gone no longer bends the curve.
    for (const engine::ObjectRef& ref : orderedPoints) {
        if (const engine::GameObject* o = ref.get()) {
            pts.push_back(o->position());
        }
    }
    if (pts.size() > 1) {
        pts.front() = pts[1];
        pts.push_back(pts.back());
    }
    const size_t m = numSegments > 0 ? size_t(numSegments) : 0;
    cacheVal.assign(m, Vec3{});
    cacheIx.assign(m, 0.0f);
    for (size_t j = 0; j < m; ++j) {
        // Dividing by the count leaves t = 1 out: ten samples run from 0 to 0.9.
        const float t = float(j) / float(numSegments);
        cacheVal[j] = Interp(t);
        cacheIx[j] = t;
    }
}

Vec3 CRSpline::Interp(float t) const {
    // Fewer than two control points make no segment: the curve is the one point, if any.
    if (pts.size() < 4) {
        return pts.size() > 1 ? pts[1] : Vec3{};
    }
    // Each segment needs four neighbouring points, so five points give two segments. At t = 0.75,
    // s is 1.5, k is 1 and u is 0.5. At t = 1 the clamp keeps k at 1 with u = 1, which lands on
    // the last object.
    const int segments = int(pts.size()) - 3;
    const float s = float(segments) * t;
    const int k = std::clamp(int(std::floor(s)), 0, segments - 1);
    const float u = s - float(k);
    const Vec3 a = pts[size_t(k)];
    const Vec3 b = pts[size_t(k) + 1];
    const Vec3 c = pts[size_t(k) + 2];
    const Vec3 d = pts[size_t(k) + 3];
    return 0.5f * ((-a + 3.0f * b - 3.0f * c + d) * (u * u * u) +
                   (2.0f * a - 5.0f * b + 4.0f * c - d) * (u * u) + (-a + c) * u + 2.0f * b);
}

Vec3 CRSpline::InterpCached(float t) const {
    const size_t n = std::min(cacheIx.size(), cacheVal.size());
    for (size_t i = 0; i + 1 < n; ++i) {
        if (cacheIx[i] <= t && t < cacheIx[i + 1]) {
            const float f = (t - cacheIx[i]) / (cacheIx[i + 1] - cacheIx[i]);
            return cacheVal[i] + (cacheVal[i + 1] - cacheVal[i]) * f;
        }
    }
    // A parameter at or past the last cached one gets the last sample.
    return n > 0 ? cacheVal[n - 1] : Vec3{};
}

std::vector<Vec3> CRSpline::getSpline() {
    BuildCache(kCacheSamples);
    std::vector<Vec3> out;
    out.reserve(size_t(std::max(numSections, 0)) + 1);
    for (int i = 0; i < numSections; ++i) {
        out.push_back(InterpCached(float(i) / float(numSections)));
    }
    // The last point is doubled, so the one before it is the last object; with numSections at 0 it
    // is the whole result.
    out.push_back(pts.size() > 1 ? pts[pts.size() - 2] : Vec3{});
    return out;
}
