/*
 * Recolours the dragged element's sprites and line. follow comes first and records each target
 * with its current colour; show picks from that record on each call, so tints never build up;
 * release restores the colours and forgets the targets. Without targets, show and release change
 * nothing.
 */
#include "editor/drag_tint.h"

#include <string_view>

#include "constructions/element_kind.h"
#include "platform/core/world.h"
#include "platform/toolkit/lines.h"
#include "platform/toolkit/sprites.h"

void DragTint::follow(engine::GameObject& element) {
    // Old targets are dropped without being restored, so following an element that is still tinted
    // would record the tint as its normal colour.
    targets_.clear();
    for (const char* part : {kMiddlePart, kBeginPivotPart, kEndPivotPart}) {
        if (const engine::GameObject* o = element.findChild(part)) {
            for (engine::BaseSprite* s : o->getComponents<engine::BaseSprite>()) {
                targets_.push_back({engine::Ref<engine::BaseSprite>(s),
                                    {},
                                    s->color,
                                    std::string_view(part) == kEndPivotPart});
            }
        }
    }
    for (engine::LineRenderer* l : element.getComponents<engine::LineRenderer>()) {
        targets_.push_back({{}, engine::Ref<engine::LineRenderer>(l), l->color});
    }
}

void DragTint::show(bool accepted, bool atLongest) {
    for (const Target& t : targets_) {
        engine::Color c = accepted ? t.normal : kRefused;
        if (accepted && atLongest && t.end) {
            c = kLongest;
        }
        if (engine::BaseSprite* s = t.sprite.get()) {
            s->color = c;
        }
        if (engine::LineRenderer* l = t.line.get()) {
            l->color = c;
        }
    }
}

void DragTint::release() {
    show(true);
    targets_.clear();
}
