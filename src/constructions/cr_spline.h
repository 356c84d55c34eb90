#pragma once
// A uniform Catmull-Rom curve through an ordered list of objects, sampled
// through a small cache of exact points. The rope draws itself through it.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"
#include "platform/data/registry.h"

class CRSpline : public engine::Component {
  public:
    std::vector<engine::ObjectRef> orderedPoints;  // control points, in order along the curve
    bool renderInGameView = true;                  // display switches the game never reads
    bool renderGizmos = true;
    std::vector<engine::Vec3> pts;  // control positions with both ends doubled
    int numSections = 10;           // samples before the end point
    std::vector<float> cacheIx;     // parameters of the cached samples
    std::vector<engine::Vec3> cacheVal;

    // numSections + 1 points along the curve, the last one exactly on the last object.
    std::vector<engine::Vec3> getSpline();
    // Re-reads the control positions and caches numSegments exact samples at t = j / numSegments.
    void BuildCache(int numSegments);
    // The curve at t from the cache, blending the two cached samples around it.
    engine::Vec3 InterpCached(float t) const;
    // The curve at t in [0, 1] over all its segments, computed exactly.
    engine::Vec3 Interp(float t) const;

    static void describe(engine::TypeBuilder<CRSpline>& t);
};
