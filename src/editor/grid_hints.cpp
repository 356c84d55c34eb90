/*
 * Builds a square pool of dot sprites once at start and, late in each frame, moves that window
 * over the grid point nearest the pointer, showing the dots inside the radius and switching off
 * the others. The pool and the walk over it both take their size from span(), so radius and
 * gridSize must keep the values they had at start. During a run, or without GlobalVars, input or a
 * camera, the pool is hidden.
 */
#include "editor/grid_hints.h"

#include <algorithm>
#include <cmath>

#include "constructions/utils.h"
#include "level/global_vars.h"
#include "platform/camera/camera.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/toolkit/sprites.h"

using engine::GameObject;
using engine::Vec3;

namespace {
// Keeps the pool small whatever the scene asks for.
constexpr int kMaxSpan = 15;
}  // namespace

void GridHints::describe(engine::TypeBuilder<GridHints>& t) {
    t.field("radius", &GridHints::radius);
    t.field("gridSize", &GridHints::gridSize);
    t.field("sprite", &GridHints::sprite);
    t.field("color", &GridHints::color);
    t.field("depth", &GridHints::depth);
    t.field("sortingOrder", &GridHints::sortingOrder);
}

// The count is odd, so one dot sits in the middle: radius 2 and step 1 give 2 steps each way and 5
// dots, while radius 10 is capped at 7 steps and 15 dots. The negated tests turn a NaN into 0 as
// well.
int GridHints::span() const {
    if (!(gridSize > 0) || !(radius > 0)) {
        return 0;
    }
    // The nearest grid point is within half a step, so points within radius of the pointer lie
    // within radius / step steps of it along each axis.
    const float steps = std::min(std::floor(radius / gridSize), float(kMaxSpan / 2));
    return 2 * int(steps) + 1;
}

void GridHints::onStart() {
    if (GameObject* scripts = world().find("Scripts")) {
        globalVars_ = engine::Ref<GlobalVars>(scripts->getComponent<GlobalVars>());
    }
    const int n = span();
    dots_.clear();
    dots_.reserve(size_t(n * n));
    for (int i = 0; i < n * n; ++i) {
        GameObject& o = world().createObject("Grid dot", &gameObject());
        engine::Sprite& s = o.addComponentWith<engine::Sprite>([&](engine::Sprite& sp) {
            sp.sprite = sprite;
            sp.color = color;
            sp.sortingOrder = sortingOrder;
        });
        // Inactive until onLateUpdate has given it a place and an alpha.
        o.setActive(false);
        dots_.push_back({o.ref(), engine::Ref<engine::Sprite>(&s)});
    }
}

void GridHints::hideAll() {
    for (const Dot& d : dots_) {
        if (GameObject* o = d.object.get(); o && o->activeSelf()) {
            o->setActive(false);
        }
    }
}

void GridHints::onLateUpdate() {
    const GlobalVars* vars = globalVars_.get();
    const auto* input = engine().system<engine::InputSystem>();
    if (!camera_ || !camera_->live()) {
        camera_ = engine::Ref<engine::Camera>(engine::mainCamera(world()));
    }
    const engine::Camera* camera = camera_.get();
    if (!vars || vars->levelStart || !input || !camera || dots_.empty()) {
        hideAll();
        return;
    }
    const Vec3 p = camera->screenToWorldPoint(input->input().pointerPosition());
    const Vec3 centre = Quillmarsh::Utils::roundToGrid(p, gridSize);
    const int n = span();
    const int half = n / 2;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Row by row: with 5 dots across, the middle one (2, 2) is entry 12.
            const Dot& dot = dots_[size_t(j * n + i)];
            GameObject* o = dot.object.get();
            engine::Sprite* s = dot.sprite.get();
            if (!o || !s) {
                continue;
            }
            const Vec3 at{centre.x + float(i - half) * gridSize,
                          centre.y + float(j - half) * gridSize, depth};
            const float d = (at.xy() - p.xy()).length();
            // Negated so that a NaN distance hides the dot too.
            if (!(d < radius)) {
                if (o->activeSelf()) {
                    o->setActive(false);
                }
                continue;
            }
            // Moving only when the grid cell changes keeps the transforms still for the physics.
            if (o->position() != at) {
                o->setPosition(at);
            }
            // With radius 2 and alpha 0.7, a dot 1 unit from the pointer gets 0.35.
            s->color = {color.r, color.g, color.b, color.a * (1 - d / radius)};
            if (!o->activeSelf()) {
                o->setActive(true);
            }
        }
    }
}
