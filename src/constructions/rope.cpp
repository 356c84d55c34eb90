/*
 * Finds the curve and the line renderer on its own object once at start, then copies the curve's
 * points into the line on each late update, doing nothing while either is absent.
 */
#include "constructions/rope.h"

#include "constructions/cr_spline.h"
#include "platform/core/world.h"
#include "platform/toolkit/lines.h"

void Rope::describe(engine::TypeBuilder<Rope>& /*t*/) {}

void Rope::onStart() {
    spline = engine::Ref<CRSpline>(gameObject().getComponent<CRSpline>());
    rope = engine::Ref<engine::LineRenderer>(gameObject().getComponent<engine::LineRenderer>());
}

void Rope::onLateUpdate() {
    CRSpline* s = spline.get();
    engine::LineRenderer* line = rope.get();
    if (!s || !line) {
        return;
    }
    const std::vector<engine::Vec3> points = s->getSpline();
    // The line keeps its own point count; points beyond it are dropped.
    for (size_t i = 0; i < points.size(); ++i) {
        line->setPosition(int(i), points[i]);
    }
}
