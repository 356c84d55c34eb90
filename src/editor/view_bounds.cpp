/*
 * Works out where a camera may stand and how far it must zoom in, from its visible extents, the
 * four markers and the road. keepViewInBounds settles the zoom first, because the position limits
 * depend on the resulting extents, then applies keepRoadInSight and last the marker clamps, so a
 * later step overrides an earlier one. findRoad builds the rectangle it can take as road; nothing
 * is remembered between calls.
 */
#include "editor/view_bounds.h"

#include <algorithm>
#include <cmath>

#include "level/finish.h"
#include "platform/camera/camera.h"
#include "platform/camera/toolkit_camera.h"
#include "platform/core/world.h"

float clampLowFirst(float v, float lo, float hi) {
    if (v < lo) {
        return lo;
    }
    if (v > hi) {
        return hi;
    }
    return v;
}

engine::Vec2 keepRoadInSight(engine::Vec2 at, engine::Vec2 half, const Road& road) {
    auto axis = [](float c, float h, float a0, float a1) {
        const float shown = std::min({kRoadInSight, a1 - a0, 2 * h});
        // With a road from 0 to 10 and a half extent of 4, shown is 1.5 and c stays within -2.5 to
        // 12.5. As shown exceeds neither the road nor the view, the limits don't cross, which
        // std::clamp requires.
        return std::clamp(c, a0 + shown - h, a1 - shown + h);
    };
    // Negated comparisons also catch NaN, which leaves the position unchanged.
    if (!(road.x1 >= road.x0 && road.y1 >= road.y0) || !(half.x > 0 && half.y > 0)) {
        return at;
    }
    return {axis(at.x, half.x, road.x0, road.x1), axis(at.y, half.y, road.y0, road.y1)};
}

void keepViewInBounds(engine::GameObject& cameraObject, const engine::Camera& camera,
                      engine::ToolkitCamera* tk, const engine::ObjectRef& left,
                      const engine::ObjectRef& right, const engine::ObjectRef& bottom,
                      const engine::ObjectRef& top, const Road* road) {
    // Half the height the level shows in: all of it, or on a screen narrower than 4:3 the
    // 4:3 band between the letterbox bars.
    auto band = [](const engine::CameraExtents& e) { return std::min(e.yMax, e.xMax * 0.75f); };
    engine::CameraExtents e = camera.visibleExtents();
    if (tk && left && right && bottom && top && e.xMax > 0 && band(e) > 0) {
        const float halfWidth = (right->position().x - left->position().x) / 2;
        const float halfHeight = (top->position().y - bottom->position().y) / 2;
        if (halfWidth > 0 && halfHeight > 0) {
            // The view shrinks in proportion to the zoom factor.
            const float over = std::max(e.xMax / halfWidth, band(e) / halfHeight);
            if (over > 1 && std::isfinite(over) && tk->zoomFactor > 0) {
                tk->zoomFactor *= over;
                // The clamps below need the extents after the zoom.
                e = camera.visibleExtents();
            }
        }
    }
    engine::Vec3 p = cameraObject.position();
    if (road) {
        const engine::Vec2 kept = keepRoadInSight(p.xy(), {e.xMax, band(e)}, *road);
        p.x = kept.x;
        p.y = kept.y;
    }
    if (left && right) {
        // Without a zoom correction the limits can cross, a case std::clamp leaves undefined.
        p.x = clampLowFirst(p.x, left->position().x + e.xMax, right->position().x - e.xMax);
    }
    if (bottom && top) {
        p.y = clampLowFirst(p.y, bottom->position().y + band(e), top->position().y - band(e));
    }
    cameraObject.setPosition(p);
}

std::optional<Road> findRoad(const engine::World& world) {
    const std::vector<engine::GameObject*> spawns = world.findAllWithTag("Respawn");
    const Finish* flag = nullptr;
    for (engine::GameObject* root : world.roots()) {
        if ((flag = root->getComponentInChildren<Finish>())) {
            break;
        }
    }
    if (spawns.empty() || !flag) {
        return std::nullopt;
    }
    const engine::Vec3 a = spawns.front()->position(), b = flag->gameObject().position();
    // The flag may lie left of or below the spawn; sorting gives keepRoadInSight the ordered edges
    // it demands.
    return Road{std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
}
