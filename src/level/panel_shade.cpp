/*
 * Sets the opacity of this object's sprites from how far another object, the panel, has grown or
 * slid into view, measured afresh on each update.
 */
#include "level/panel_shade.h"

#include <algorithm>
#include <cmath>

#include "platform/toolkit/sprites.h"

void PanelShade::describe(engine::TypeBuilder<PanelShade>& t) {
    t.field("panel", &PanelShade::panel);
    t.field("alpha", &PanelShade::alpha);
    t.field("travel", &PanelShade::travel);
}

// Takes the panel's position now as its hidden one, so a sliding panel must start hidden.
void PanelShade::onStart() {
    if (const engine::GameObject* p = panel.get()) {
        rest_ = p->localPosition();
    }
    onUpdate();
}

float PanelShade::shownShare() const {
    const engine::GameObject* p = panel.get();
    if (!p || !p->activeInHierarchy()) {
        return 0;
    }
    float share = 0;
    if (travel > 0) {
        // With travel 10, a panel 4 units from rest gives 0.4, and alpha 0.45 makes that an
        // opacity of 0.18.
        share = (p->localPosition() - rest_).length() / travel;
    } else {
        const engine::Vec3 s = p->localScale();
        share = std::min(std::abs(s.x), std::abs(s.y));
    }
    return std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 0;
}

void PanelShade::onUpdate() {
    const float a = shownShare() * std::clamp(alpha, 0.0f, 1.0f);
    // Most frames the panel stands still: nothing to write.
    if (a == applied_) {
        return;
    }
    applied_ = a;
    for (engine::BaseSprite* s : gameObject().getComponents<engine::BaseSprite>()) {
        s->color.a = a;
    }
}
