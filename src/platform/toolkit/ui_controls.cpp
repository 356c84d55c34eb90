/*
 * Runs the toolkit's toggle buttons and camera anchors, and lists the scene fields and operations
 * of these and of canvas labels. A toggle button hooks a handler into its UIItem while enabled; a
 * click then goes through toggle() to setOn(), which updates the state objects before OnToggle
 * runs. A camera anchor recomputes its object's world position from the camera's view on each call
 * of place().
 */
#include "platform/toolkit/ui_controls.h"

#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_item.h"

namespace engine {

void UIItemControl::onCreated() {
    if (!uiItem) {
        uiItem = Ref<UIItem>(gameObject().getComponent<UIItem>());
    }
}

void ToggleButton::describe(TypeBuilder<ToggleButton>& t) {
    // The field is inherited, so its address has the type of a UIItemControl member; the cast
    // turns it into a ToggleButton member like the others.
    t.field("uiItem", static_cast<Ref<UIItem> ToggleButton::*>(&ToggleButton::uiItem));
    t.field("onState", &ToggleButton::onState);
    t.field("offState", &ToggleButton::offState);
    t.field("isOn", &ToggleButton::isOn_);
    t.field("OnToggle", &ToggleButton::OnToggle);
    t.op("toggle", &ToggleButton::toggle);
    t.op("setOn", &ToggleButton::setOn);
}

void ToggleButton::onCreated() {
    UIItemControl::onCreated();
    showState();
}

void ToggleButton::onEnabled() {
    // Handler ids start at 1, so 0 means none is registered. Without this check a second enabling
    // could add a second handler, and one click would flip the state twice.
    if (UIItem* item = uiItem.get(); item && clickHandler_ == 0) {
        Ref<ToggleButton> self(this);
        clickHandler_ = item->addClickHandler([self] {
            if (ToggleButton* b = self.get(); b && b->live()) {
                b->toggle();
            }
        });
    }
}

void ToggleButton::onDisabled() {
    if (UIItem* item = uiItem.get(); item && clickHandler_ != 0) {
        item->removeClickHandler(clickHandler_);
    }
    // Cleared even when the item is gone, or the next onEnabled() would not register again.
    clickHandler_ = 0;
}

void ToggleButton::setOn(bool on) {
    isOn_ = on;
    showState();
}

void ToggleButton::toggle() {
    setOn(!isOn_);
    OnToggle.invoke();
}

void ToggleButton::showState() {
    if (GameObject* on = onState.get()) {
        on->setActive(isOn_);
    }
    if (GameObject* off = offState.get()) {
        off->setActive(!isOn_);
    }
}

void CameraAnchor::describe(TypeBuilder<CameraAnchor>& t) {
    t.field("anchor", &CameraAnchor::anchor);
    t.field("offset", &CameraAnchor::offset);
    t.field("anchorCamera", &CameraAnchor::anchorCamera);
}

void CameraAnchor::place() {
    // The main camera is looked up only when no camera is set and the remembered one is missing or
    // no longer live.
    if (!anchorCamera && (!mainCamera_ || !mainCamera_->live())) {
        mainCamera_ = Ref<Camera>(mainCamera(world()));
    }
    const Camera* camera = anchorCamera ? anchorCamera.get() : mainCamera_.get();
    if (!camera) {
        return;
    }
    const CameraExtents e = camera->visibleExtents();
    const Vec3 c = camera->gameObject().position();
    const Vec2 screen = camera->screenSize();
    // World units per screen pixel: a view 10 units high on 720 pixels turns an offset of 72 into
    // 1 unit.
    const float unitsPerPixel = (e.yMax - e.yMin) / screen.y;
    // Measured from the camera's position, so 0 is level with the camera; c is added at the end.
    float x = 0, y = 0;
    switch (anchorFromName(anchor)) {
        case Anchor::LowerLeft:
            x = e.xMin, y = e.yMin;
            break;
        case Anchor::LowerCenter:
            x = 0, y = e.yMin;
            break;
        case Anchor::LowerRight:
            x = e.xMax, y = e.yMin;
            break;
        case Anchor::MiddleLeft:
            x = e.xMin, y = 0;
            break;
        case Anchor::MiddleCenter:
            break;
        case Anchor::MiddleRight:
            x = e.xMax, y = 0;
            break;
        case Anchor::UpperLeft:
            x = e.xMin, y = e.yMax;
            break;
        case Anchor::UpperCenter:
            x = 0, y = e.yMax;
            break;
        case Anchor::UpperRight:
            x = e.xMax, y = e.yMax;
            break;
    }
    GameObject& self = gameObject();
    const Vec3 p = self.position();
    // The object keeps its own z, and so its depth in the draw order.
    self.setPosition({c.x + x + offset.x * unitsPerPixel, c.y + y + offset.y * unitsPerPixel, p.z});
}

void CanvasText::describe(TypeBuilder<CanvasText>& t) {
    t.field("text", &CanvasText::text);
    t.field("color", &CanvasText::color);
    t.field("fontSize", &CanvasText::fontSize);
    t.field("alignment", &CanvasText::alignment);
    t.field("fitWidth", &CanvasText::fitWidth);
    t.field("minFontSize", &CanvasText::minFontSize);
    t.op("setText", &CanvasText::setText);
}

}  // namespace engine
