#pragma once
// The colour an element shows while it is dragged: its own colours while
// letting go would keep it, red while letting go would throw it away.

#include <vector>

#include "platform/core/handles.h"
#include "platform/core/math.h"

namespace engine {
class BaseSprite;
class GameObject;
class LineRenderer;
}  // namespace engine

class DragTint {
  public:
    static constexpr engine::Color kRefused{1, 0.35f, 0.35f, 0.85f};

    // Takes the sprites of the element's "Middle", "BeginPivot" and "EndPivot" and the line on its
    // root, remembering their colours as the normal ones.
    void follow(engine::GameObject& element);
    // Normal colours when accepted, the refused red otherwise.
    void show(bool accepted);
    // Puts the normal colours back and lets go of the element.
    void release();

  private:
    struct Target {
        engine::Ref<engine::BaseSprite> sprite;
        engine::Ref<engine::LineRenderer> line;
        engine::Color normal;
    };
    std::vector<Target> targets_;
};
