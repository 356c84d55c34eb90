#pragma once
// Clickable on-screen controls. A UIItem sits on a control that also carries a
// BoxCollider3D on the layer "GUI"; a UIInput on the menu camera's object turns
// the pointer into clicks: a press and a release both over the same item.

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"
#include "platform/data/event_list.h"
#include "platform/data/registry.h"

namespace engine {

// What an unusable button's sliced sprite is tinted with (a locked level, skip without a
// connection): the colour channels lie far above the 0-to-1 scale on purpose (they saturate to
// white), only the alpha fades it.
inline constexpr Color kUnusableTint{154, 154, 154, 0.4f};

class UIItem : public Component {
  public:
    EventList OnClick;

    // Runs OnClick, then the handlers added from code, in the order they were added. An item
    // is silent by itself: the game's SoundManager adds the click sound as a handler.
    void click();
    // Adds a handler run on every click; the returned id removes it.
    int addClickHandler(std::function<void()> handler);
    void removeClickHandler(int id);
    // The fields a scene sets.
    static void describe(TypeBuilder<UIItem>& t);

  private:
    std::vector<std::pair<int, std::function<void()>>> handlers_;
    int nextHandler_ = 1;
};

class UIInput : public Component {
  public:
    // How far the ray looks for controls, world units.
    static constexpr float kReach = 50;
    // Set from code on the input of a layer that holds the pointer (InputSystem::holdPointer):
    // it keeps reading the pointer while everything else sees none.
    bool pointerHolder = false;

    // The live item whose collider is nearest under the pointer (pixels) through this object's
    // Camera, taken from the hit object or its nearest ancestor; nullptr when none.
    UIItem* itemAt(Vec2 pixels) const;

  protected:
    void onUpdate() override;

  private:
    Ref<UIItem> pressed_;  // the item under the last press, until the release
};

}  // namespace engine
