#pragma once
// The colour an element shows while it is dragged: its own colours while
// letting go would keep it, red while letting go would throw it away; its free
// end turns amber while it is held at the element's longest reach.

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
    static constexpr engine::Color kLongest{1, 0.7f, 0.15f, 1};

    // Takes the sprites of the element's "Middle", "BeginPivot" and "EndPivot" and the line on its
    // root, remembering their colours as the normal ones.
    void follow(engine::GameObject& element);
    // Normal colours when accepted, the refused red otherwise; an accepted element's end pivot
    // is amber when atLongest.
    void show(bool accepted, bool atLongest = false);
    // Puts the normal colours back and lets go of the element.
    void release();

  private:
    struct Target {
        engine::Ref<engine::BaseSprite> sprite;
        engine::Ref<engine::LineRenderer> line;
        engine::Color normal;
        bool end = false;  // a sprite of the free end
    };
    std::vector<Target> targets_;
};
