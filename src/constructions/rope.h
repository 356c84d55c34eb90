#pragma once
// Draws a rope element as a smooth line: every frame it samples the curve
// through the rope's pivot and middle bodies into the line renderer beside it.

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/data/registry.h"

class CRSpline;
namespace engine {
class LineRenderer;
}

class Rope : public engine::Component {
  public:
    engine::Ref<CRSpline> spline;  // on the same object, found at start
    engine::Ref<engine::LineRenderer> rope;

    static void describe(engine::TypeBuilder<Rope>& t);

  protected:
    void onStart() override;
    // Late, so the line shows where the editor and the physics put the bodies this frame.
    void onLateUpdate() override;
};
