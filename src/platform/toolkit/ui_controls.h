#pragma once
// UI pieces around UIItem: toggle buttons, item controls (components that serve a UI item),
// camera anchors that pin an object to a corner or edge of the screen, and canvas text labels.

#include <string>

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"
#include "platform/data/event_list.h"
#include "platform/data/registry.h"

namespace engine {

class UIItem;
class Camera;

// A base for components that serve a UI item: uiItem is the scene's choice, else the UIItem on
// the same object, found when the component is created.
class UIItemControl : public Component {
  public:
    Ref<UIItem> uiItem;

  protected:
    void onCreated() override;
};

// A button with an on and an off state: a click flips it and runs OnToggle. The objects onState
// and offState (either may be absent) are shown for the matching state.
class ToggleButton : public UIItemControl {
  public:
    ObjectRef onState;
    ObjectRef offState;
    EventList OnToggle;

    bool isOn() const { return isOn_; }
    // Sets the state from code: shows the matching state object, runs no OnToggle.
    void setOn(bool on);
    // What a click does: flips the state, then runs OnToggle.
    void toggle();
    static void describe(TypeBuilder<ToggleButton>& t);

  protected:
    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;

  private:
    void showState();
    bool isOn_ = true;  // the scene's "isOn" to begin with
    int clickHandler_ = 0;
};

// Keeps its object at a corner or edge of a camera's view, shifted by offset screen pixels.
// Without a camera set, the scene's main camera is used. Placed each late update.
class CameraAnchor : public Component {
  public:
    std::string anchor = "UpperLeft";  // one of the nine anchor names
    Vec2 offset;                       // pixels, x right and y up
    Ref<Camera> anchorCamera;

    Vec2 anchorOffsetPixels() const { return offset; }
    void setAnchorOffsetPixels(Vec2 o) { offset = o; }
    // Moves the object to its place now.
    void place();
    static void describe(TypeBuilder<CameraAnchor>& t);

  protected:
    void onStart() override { place(); }
    void onLateUpdate() override { place(); }

  private:
    Ref<Camera> mainCamera_;  // without anchorCamera: looked up again while not live
};

// A text label of the canvas UI (localised labels): drawn like a TextMesh, centred on its object
// by alignment, fontSize sprite pixels high. With a fitWidth, a text wider than that is drawn
// smaller, down to minFontSize, and beyond that broken into lines at minFontSize, so a word of
// any language stays on its button.
class CanvasText : public Component {
  public:
    // The least size a fitted text is shrunk to: 12 CSS pixels on the smallest landscape phone
    // (360 pixels high), the least that reads well there.
    static constexpr float kMinFontSize = 24;

    std::string text;
    Color color;
    float fontSize = 28;  // pixels at the 720-pixel design height
    std::string alignment = "MiddleCenter";
    float fitWidth = 0;  // the width the text must keep within, same pixels; 0: any width
    float minFontSize = kMinFontSize;  // the floor of the shrinking (fontSize when smaller)
    void setText(const std::string& t) { text = t; }
    static void describe(TypeBuilder<CanvasText>& t);
};

}  // namespace engine
