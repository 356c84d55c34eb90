/*
 * Turns pointer presses and releases into clicks on items found by a ray through the camera.
 * onUpdate() asks itemAt() at the press and again at the release, and calls click() when both give
 * the same item; click() then runs the scene's events and the code's handlers.
 */
#include "platform/toolkit/ui_item.h"

#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics3d/physics3d.h"

namespace engine {

void UIItem::describe(TypeBuilder<UIItem>& t) {
    t.field("OnClick", &UIItem::OnClick);
    t.op("click", &UIItem::click);
}

void UIItem::click() {
    OnClick.invoke();
    // A handler may add or remove handlers; run the ones present at the click.
    const auto handlers = handlers_;
    for (const auto& [id, handler] : handlers) {
        handler();
    }
}

int UIItem::addClickHandler(std::function<void()> handler) {
    handlers_.emplace_back(nextHandler_, std::move(handler));
    // Ids are not reused, so one whose handler is already gone can't take out a newer handler.
    return nextHandler_++;
}

void UIItem::removeClickHandler(int id) {
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

UIItem* UIInput::itemAt(Vec2 pixels) const {
    const auto* camera = gameObject().getComponent<Camera>();
    auto* physics = engine().system<Physics3D>();
    if (!camera || !physics) {
        return nullptr;
    }
    const Ray ray = camera->screenPointToRay(pixels);
    const auto hits = physics->raycastAll(ray.origin, ray.direction, kReach, "GUI");
    if (hits.empty()) {
        return nullptr;
    }
    // Only the nearest control counts: one drawn over another takes its clicks.
    const GameObject* hit = hits.front().object.get();
    // A nearest hit with no UIItem on it or above it still blocks the items behind it.
    UIItem* item = hit ? hit->getComponentInParent<UIItem>() : nullptr;
    return item && item->live() ? item : nullptr;
}

void UIInput::onUpdate() {
    const auto* system = engine().system<InputSystem>();
    if (!system) {
        return;
    }
    const Input& in = pointerHolder ? system->heldInput() : system->input();
    if (in.pointerDown()) {
        pressed_ = Ref<UIItem>(itemAt(in.pointerPosition()));
    }
    // A separate test, not an else, so a press and a release within one frame still click.
    if (in.pointerUp()) {
        UIItem* released = itemAt(in.pointerPosition());
        UIItem* pressed = pressed_.get();
        pressed_ = {};
        // Two misses compare equal as well, both being null, so released is tested first.
        if (released && released == pressed) {
            released->click();
        }
    }
}

}  // namespace engine
